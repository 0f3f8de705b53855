#pragma once

#include "shared/ui/skinneddialog.h"

// The new-supplier dialog "增加供应商": its save adds the supplier, closes
// the dialog and shows the supplier list refreshed.
class frmGysAdd : public SkinnedDialog
{
    Q_OBJECT
public:
    explicit frmGysAdd(QWidget *parent = nullptr);
    QList<QWidget *> saveButtons() const override;

    enum class SaveOutcome {
        Saved,   // the row is written and the dialog closed
        Stopped, // no name: nothing written
        Failed,  // the database refused the row; the dialog keeps its input
    };

public slots:
    SaveOutcome save();
};
