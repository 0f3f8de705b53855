#pragma once

#include "shared/ui/skinneddialog.h"

class QCheckBox;
class QLineEdit;

// The gateway set-up window: the account, its password and the gateway's
// address are checked online and stored only when the gateway accepts them,
// together with the switch that starts the sending program.
class SMSSet : public SkinnedDialog
{
    Q_OBJECT
public:
    explicit SMSSet(QWidget *parent = nullptr);

public slots:
    void save();

private:
    void load();

    QLineEdit *m_account = nullptr;
    QLineEdit *m_password = nullptr;
    QLineEdit *m_url = nullptr;
    QCheckBox *m_startSending = nullptr;
};
