#pragma once

#include "shared/ui/skinneddialog.h"

class QLineEdit;

// Changes the gateway password: online first, in the background, then in
// the stored account when the gateway accepted the change -- also when the
// window was closed meanwhile, and before the program ends, for the gateway
// then takes only the new one. A change whose answer was lost is said as
// such, with how to find out whether the gateway holds the new password.
class SMSeditpas : public SkinnedDialog
{
    Q_OBJECT
public:
    explicit SMSeditpas(QWidget *parent = nullptr);
    QList<QWidget *> saveButtons() const override;

    // While the gateway changes the password.
    bool waiting() const { return m_waiting; }

public slots:
    void save();

private:
    bool m_waiting = false;
    QLineEdit *m_oldPassword = nullptr;
    QLineEdit *m_newPassword = nullptr;
    QLineEdit *m_confirmation = nullptr;
};
