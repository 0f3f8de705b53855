#pragma once

#include "shared/ui/skinneddialog.h"

class QLineEdit;
class QTableView;
class SnapshotModel;
namespace Db {
class Connection;
}
namespace Operators {
struct Input;
}

// The operators dialog: an administrator adds, changes and deletes operators
// with their passwords, record scope and right flags. A stored password is
// never shown; a change takes effect at that operator's next login.
class frmUserManage : public SkinnedDialog
{
    Q_OBJECT
public:
    explicit frmUserManage(QWidget *parent = nullptr);

    // Fills the operators list anew.
    void DataGridFresh();
    QList<QWidget *> saveButtons() const override;

public slots:
    void addOperator();
    void modifyOperator();
    void deleteOperator();

private:
    void showCurrentOperator();
    qint64 currentId() const;
    // The database a save goes to; invalid, once its failure is shown, when
    // it cannot be opened.
    Db::Connection databaseOrSay();
    Operators::Input input() const;

    QTableView *m_grid;
    SnapshotModel *m_model;
    QLineEdit *m_name;
    QLineEdit *m_password;
};
