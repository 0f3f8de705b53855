#pragma once

#include "shared/data/sessions/connection.h"
#include "loginservice.h"

#include "shared/ui/skinneddialog.h"

#include <functional>

class QComboBox;
class QLineEdit;
class WindowWork;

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

    // Whether a login's password is being checked, away from the window.
    bool isChecking() const;

public slots:
    // Checks the operator away from the window, which answers meanwhile with
    // the wait cursor; then hands over to the main window, or says why not.
    void login();

protected:
    void showEvent(QShowEvent *event) override;
    // Closed while the password is checked: the check is stopped.
    void closeEvent(QCloseEvent *event) override;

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
    // Checks the operator chosen and the password typed against those of
    // `db`, away from the window; `then` takes the outcome.
    void checkAside(Db::Connection db, std::function<void(Login::Attempt)> then);
    // On a server without tables: with the operator checked against this
    // machine's own database (`local`), asks, and builds the tables. False
    // when nothing was built.
    bool buildServerTables(Db::Connection db, const Login::Attempt &local);
    // With the operator checked against `db`: logs in and hands over to the
    // main window, or says why not.
    void enter(Db::Connection db, const Login::Attempt &attempt, bool building);

    QComboBox *m_names;
    QLineEdit *m_password;
    WindowWork *m_check;
    Login::StartTrouble m_trouble; // why the database in use could not be opened; empty when it could
};
