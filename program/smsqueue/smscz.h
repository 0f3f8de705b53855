#pragma once

#include "shared/ui/skinneddialog.h"

class QLabel;

// The balance window: reads the account's balance, in messages, from the
// gateway each time it opens. Its recharge frame takes a card number and
// password, but recharging is not offered by the gateway, so nothing acts on
// them.
class SMSCZ : public SkinnedDialog
{
    Q_OBJECT
public:
    explicit SMSCZ(QWidget *parent = nullptr);

private:
    void load();

    QLabel *m_balance = nullptr;
};
