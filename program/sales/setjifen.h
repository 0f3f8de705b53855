#pragma once

#include "shared/ui/skinneddialog.h"

// The points rules dialog "积分规则设置": whether members earn points from
// money, how many yuan earn one point, and whether on recharge or on
// consumption. Its save writes the one rules row and keeps the dialog open.
class SetJiFen : public SkinnedDialog
{
    Q_OBJECT
public:
    explicit SetJiFen(QWidget *parent = nullptr);
    QList<QWidget *> saveButtons() const override;

public slots:
    void save();

private:
    void load();
};
