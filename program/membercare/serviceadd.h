#pragma once

#include "feedbackdialog.h"

// The new-feedback dialog: takes the member of a shown member detail dialog
// or of the member picker, proposes today as the feedback date, and after a
// save shows the feedback list.
class ServiceAdd : public FeedbackDialog
{
    Q_OBJECT
public:
    explicit ServiceAdd(QWidget *parent = nullptr);

public slots:
    void save() override;
};
