#pragma once

#include "shared/ui/skinneddialog.h"

class QLabel;

// The balance window: reads the account's balance, in messages, from the
// gateway each time it opens, in the background (the window can be used and
// closed while the gateway answers). Its recharge frame takes a card number
// and password, but recharging is not offered by the gateway: its save is
// disabled.
class SMSCZ : public SkinnedDialog
{
    Q_OBJECT
public:
    explicit SMSCZ(QWidget *parent = nullptr);
    QList<QWidget *> saveButtons() const override;

    // While the balance is being read.
    bool waiting() const { return m_waiting; }

private:
    struct Balance;
    void load();
    void showBalance(const Balance &balance);

    QLabel *m_balance = nullptr;
    bool m_waiting = false;
};
