#pragma once

#include "shared/ui/skinneddialog.h"

class QLineEdit;

// Changes the gateway password: online first, then in the stored account
// when the gateway accepted the change.
class SMSeditpas : public SkinnedDialog
{
    Q_OBJECT
public:
    explicit SMSeditpas(QWidget *parent = nullptr);

public slots:
    void save();

private:
    QLineEdit *m_oldPassword = nullptr;
    QLineEdit *m_newPassword = nullptr;
    QLineEdit *m_confirmation = nullptr;
};
