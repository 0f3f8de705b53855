#pragma once

#include "interactiondialog.h"

// The interaction detail dialog: shows the interaction CurrentRecordId names
// when it opens, and saves that interaction, for operators with the right
// e_acti, whatever CurrentRecordId names later.
class ActionDetal : public InteractionDialog
{
    Q_OBJECT
public:
    explicit ActionDetal(QWidget *parent = nullptr);

    // The interaction loaded; 0 when none was named.
    qint64 loadedId() const { return m_id; }

public slots:
    void save() override;

protected:
    void followUpSwitched(bool on) override;

private:
    void load();

    qint64 m_id = 0;
};
