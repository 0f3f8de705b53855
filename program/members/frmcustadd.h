#pragma once

#include "memberfiles.h"

#include "shared/data/saves/result.h"
#include "shared/ui/skinneddialog.h"

class QLineEdit;
class PhotoBox;
class RowValues;

// The new-member dialog: checks the input, asks before it stores a member
// number that exists, copies the chosen photo and attachment beside the
// database, appends the member and shows it at the top of the main window's
// member list.
class frmCustAdd : public SkinnedDialog
{
    Q_OBJECT
public:
    explicit frmCustAdd(QWidget *parent = nullptr);
    QList<QWidget *> saveButtons() const override;

    enum class SaveOutcome {
        Saved,   // the row is written and the dialog closed
        Stopped, // a check or the member-number question stopped the save
        Failed,  // the database refused the row; the dialog keeps its input
    };

public slots:
    SaveOutcome save();
    // Saves, then starts afresh on an empty dialog unless the write failed.
    void saveAndNew();
    void choosePhoto();
    void chooseAttachment();

private:
    void load();
    // Copies the chosen photo and attachment and names them in `row`. A copy
    // that fails is reported and left out; the member is saved without it.
    QList<MemberFiles::Copy> copyChosenFiles(RowValues &row);
    // Closes and tells the others, after a save that stored the member.
    SaveOutcome saved(const Result &written);

    PhotoBox *m_photo = nullptr;
    QLineEdit *m_photoPath = nullptr;
    QLineEdit *m_attachmentPath = nullptr;
};
