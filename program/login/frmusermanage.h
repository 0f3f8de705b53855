#pragma once

#include "operators.h"

#include "shared/data/saves/result.h"
#include "shared/ui/skinneddialog.h"

#include <functional>

class QLineEdit;
class QTableView;
class SnapshotModel;
namespace Db {
class Connection;
}

// The operators dialog: an administrator adds, changes and deletes operators
// with their passwords, record scope and right flags. A stored password is
// never shown; a change takes effect at that operator's next login.
class frmUserManage : public SkinnedDialog
{
    Q_OBJECT
public:
    explicit frmUserManage(QWidget *parent = nullptr);
    QList<QWidget *> saveButtons() const override;

    // Fills the operators list anew.
    void DataGridFresh();

public slots:
    void addOperator();
    void modifyOperator();
    void deleteOperator();

private:
    // What a save stored, and what the dialog says of it: an add whose
    // outcome was open, found stored at the next 修改, is said as the add.
    struct Saved
    {
        Result result;
        QString said;
        Operators::Renamed renamed; // a modify that renamed the operator
    };
    void saveOperator(const std::function<Saved(const Db::Connection &)> &save);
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
