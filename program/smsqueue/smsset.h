#pragma once

#include "gatewayaccount.h"
#include "gatewaylibrary.h"

#include "shared/ui/skinneddialog.h"

class QCheckBox;
class QLineEdit;

// The gateway set-up window: the account, its password and the gateway's
// address are checked online and stored only when the gateway accepts them,
// together with the switch that starts the sending program. The check runs
// in the background; closing the window meanwhile stores nothing.
class SMSSet : public SkinnedDialog
{
    Q_OBJECT
public:
    explicit SMSSet(QWidget *parent = nullptr);
    QList<QWidget *> saveButtons() const override;

    // While the gateway checks the account.
    bool waiting() const { return m_waiting; }

public slots:
    void save();

private:
    void load();
    void validated(const GatewayAccount::Account &account, bool startSending, const GatewayLibrary::Call &call);

    bool m_waiting = false;

    QLineEdit *m_account = nullptr;
    QLineEdit *m_password = nullptr;
    QLineEdit *m_url = nullptr;
    QCheckBox *m_startSending = nullptr;
};
