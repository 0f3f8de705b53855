#pragma once

#include "shared/data/sessions/connection.h"
#include "loginservice.h"

#include "shared/ui/skinneddialog.h"


class QComboBox;
class QLineEdit;

// The start-up window: finds the database, lists the operators, purges old
// recordings, checks the operator and hands over to the main window.
class frmLogin : public SkinnedDialog
{
    Q_OBJECT
public:
    explicit frmLogin(QWidget *parent = nullptr);
    QList<QWidget *> saveButtons() const override;
    // Where it looked and why the database cannot be used, once it is shown.
    bool saysItsOpeningTrouble() const override { return true; }

public slots:
    void login();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void load();
    // Lists the operators of `db` (this machine's own for a server without
    // tables) and purges old recordings.
    void listOperators(Db::Connection db, const Login::Location &where);
    // Whether an operator can be chosen; when nobody was listed from a
    // server, reads the list again, or says why it cannot, and the login
    // waits for a choice.
    bool operatorsListed();
    // Says once, when the window is first shown, why the database could not
    // be opened, and opens the work-mode dialog when it is offered and asked for.
    void reportTrouble();
    // On a server without tables: checks the operator against this machine's
    // own database, asks, and builds the tables. False when nothing was built.
    bool buildServerTables(Db::Connection db);

    QComboBox *m_names;
    QLineEdit *m_password;
    Login::StartTrouble m_trouble; // why the database in use could not be opened; empty when it could
};
