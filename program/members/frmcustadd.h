#pragma once

#include "shared/skinneddialog.h"

// The new-member dialog.
class frmCustAdd : public SkinnedDialog
{
    Q_OBJECT
public:
    explicit frmCustAdd(QWidget *parent = nullptr);
};
