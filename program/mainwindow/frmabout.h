#pragma once

#include "shared/ui/skinneddialog.h"

// The About box: the program's title and version, and the data folder
// (where an owner looks for the shop's files and backups), modeless.
class frmAbout : public SkinnedDialog
{
    Q_OBJECT
public:
    explicit frmAbout(QWidget *parent = nullptr);
    QList<QWidget *> saveButtons() const override;
};
