#pragma once

#include "interactiondialog.h"

// The new-interaction dialog: takes the member of a shown member detail
// dialog or of the member picker, proposes now as start and end, and after
// a save shows the interaction list.
class ActionAdd : public InteractionDialog
{
    Q_OBJECT
public:
    explicit ActionAdd(QWidget *parent = nullptr);

public slots:
    void save() override;

protected:
    void followUpSwitched(bool on) override;
};
