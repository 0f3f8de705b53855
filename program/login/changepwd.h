#pragma once

#include "shared/ui/skinneddialog.h"

// Changes an operator's password and, when a new name is typed, the name,
// which every record the operator owns follows. Open to every operator; the
// old password is the proof.
class changePwd : public SkinnedDialog
{
    Q_OBJECT
public:
    explicit changePwd(QWidget *parent = nullptr);
    QList<QWidget *> saveButtons() const override;

public slots:
    void change();
};
