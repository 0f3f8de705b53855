#pragma once

#include "shared/backup/restoresteps.h"
#include "shared/ui/skinneddialog.h"

class QPlainTextEdit;
class QTreeWidget;

// 数据恢复: the data folder, the backups in its bak with their time and what
// each holds, those held after a loss first (each note naming its loss), and
// the steps that put back the one chosen (the first, held one by default).
// It restores nothing itself.
class frmRestore : public SkinnedDialog
{
    Q_OBJECT
public:
    explicit frmRestore(QWidget *parent = nullptr);
    QList<QWidget *> saveButtons() const override;

private:
    void showSteps();

    RestoreSteps::ForDatabaseInUse m_restore;
    QTreeWidget *m_list;
    QPlainTextEdit *m_steps;
};
