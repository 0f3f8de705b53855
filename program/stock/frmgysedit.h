#pragma once

#include "shared/data/saves/formvalues.h"
#include "shared/ui/skinneddialog.h"

// The supplier editor "修改供应商资料": loads the supplier of the supplier
// list's current row and saves the changes into that supplier, whatever
// row the list shows meanwhile.
class frmGysEdit : public SkinnedDialog
{
    Q_OBJECT
public:
    explicit frmGysEdit(QWidget *parent = nullptr);
    QList<QWidget *> saveButtons() const override;

    // Opens the editor on the list's current supplier, or brings an open
    // editor forward with the supplier it loaded. When there is no such
    // supplier the editor says so and stays closed.
    static void openCurrent();

    // The supplier loaded; 0 when none.
    qint64 supplierId() const { return m_id; }

    enum class SaveOutcome {
        Saved,   // written, the dialog closed
        Stopped, // no name, or the supplier is gone: nothing written
        Failed,  // the database refused the write; the dialog keeps its input
    };

public slots:
    SaveOutcome save();

private:
    void load(qint64 id);

    qint64 m_id = 0;
    FormValues m_loaded; // the boxes as loaded
};
