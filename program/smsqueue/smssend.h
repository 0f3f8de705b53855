#pragma once

#include "shared/data/aside/listquery.h"
#include "shared/data/aside/snapshotmodel.h"
#include "shared/ui/skinneddialog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QTableView;
class MemberGridModel;
class WindowWork;

// The send dialog: gathers members' mobile numbers into the recipient box
// and places one message for them in the SMS queue, for the separate sending
// program. It sends nothing itself.
class SMSsend : public SkinnedDialog
{
    Q_OBJECT
public:
    explicit SMSsend(QWidget *parent = nullptr);
    QList<QWidget *> saveButtons() const override;

    // What a send ended in.
    enum class SendOutcome {
        Queued,  // the row is in the queue
        Refused, // a check refused it; nothing stored
        Failed,  // the queue refused the row; the boxes keep their text
    };

public slots:
    // Shows the members of `query` in the grid, read away from the window;
    // a query that cannot run leaves the grid as it was.
    void DataGridFresh(const ListQuery &query);
    // Every member of the operator's record scope.
    void CompanyList();
    void search();
    // Adds the number of the current member (">>", double-click).
    void addCurrent();
    // Adds the numbers of every member the search boxes select ("全选"), read
    // away from the window; a second click while they are read adds nothing.
    void addAll();
    SendOutcome send();
    void clear();

private:
    void showMembers(const Db::Connection &db, const ListQuery &query, SnapshotModel::Read read,
                     const QString &openError);
    void chooseImmediate();
    void chooseTimed();
    void countMessage();

    QComboBox *m_field = nullptr;
    QLineEdit *m_key = nullptr;
    QTableView *m_grid = nullptr;
    MemberGridModel *m_model = nullptr;
    WindowWork *m_reading = nullptr;
    WindowWork *m_gathering = nullptr; // 全选's numbers
    QPlainTextEdit *m_recipients = nullptr;
    QPlainTextEdit *m_content = nullptr;
    QLabel *m_counter = nullptr;
    QRadioButton *m_immediate = nullptr;
    QRadioButton *m_timed = nullptr;
    QLineEdit *m_time = nullptr;
};
