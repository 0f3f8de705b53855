#pragma once

#include "shared/data/saves/formvalues.h"
#include "shared/ui/skinneddialog.h"

class MemberHistoryTabs;
class PhotoBox;
class QLineEdit;
class QMenu;

// The member detail dialog: shows the member named by CurrentRecordId with
// photo, attachment and history, saves edits within the operator's rights,
// and starts new records for the member from its pop-up menu. While it is
// open the add dialogs of other subsystems take its member (text1, HY_NO,
// HY_XM).
class frmCustDetail : public SkinnedDialog
{
    Q_OBJECT
public:
    explicit frmCustDetail(QWidget *parent = nullptr);
    QList<QWidget *> saveButtons() const override;
    ~frmCustDetail() override;

    // The one detail dialog: brought to the front when open, else opened on
    // the member named by CurrentRecordId (nothing shows when it names none).
    static void openCurrent();
    // A further detail dialog on the member named by CurrentRecordId, for an
    // incoming call, whatever is open.
    static void openForCall();

    // The member shown; 0 when none was found.
    qint64 memberId() const { return m_memberId; }

    enum class SaveOutcome {
        Saved,   // written; the dialog closed
        Stopped, // refused by the rights or the checks; nothing written
        Failed,  // the database did not take it; the dialog keeps the entries
    };

public slots:
    SaveOutcome save();
    void choosePhoto();
    void openAttachment();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void load(qint64 memberId);
    void applyRights();
    void popUpMenu(const QPoint &globalPos);
    void runPopUpItem(const QString &item);
    // This dialog's member is the one the add dialogs take.
    void becomeCurrent();
    void forget();
    // Says so, tells the others and closes, after a save that stored the edit.
    SaveOutcome saved();

    qint64 m_memberId = 0;
    FormValues m_loaded;
    PhotoBox *m_photo = nullptr;
    QLineEdit *m_photoPath = nullptr;
    QLineEdit *m_attachment = nullptr;
    MemberHistoryTabs *m_history = nullptr;
    QMenu *m_newMenu = nullptr;
};
