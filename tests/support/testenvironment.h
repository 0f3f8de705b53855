#pragma once

#include "shared/data/sessions/connection.h"
#include "shared/data/sessions/dialect.h"
#include "shared/data/schema/schema.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class MessageRecorder;
class DesktopRecorder;

// A fresh data folder for one test: $CLCRM_HOME points at a temporary folder,
// the program's own files (the pictures) are in its folder "program", the locale is zh_CN, the login
// state is empty, the program's tables and openers are installed, message
// boxes and the desktop are recorded, per-user settings are kept in the
// folder "config". When the environment goes, every
// window is closed before every database connection.
class TestEnvironment
{
public:
    TestEnvironment();
    ~TestEnvironment();
    TestEnvironment(const TestEnvironment &) = delete;
    TestEnvironment &operator=(const TestEnvironment &) = delete;

    QString home() const;
    QString path(const QString &relative) const;

    // The local database as a new installation ships it, made the database
    // in use. It is built once per test program and copied for each test.
    Db::Connection useLocalDatabase();

    // The shipped database on `engine` made the database in use: the local
    // file, or a database of its own on the test server (see TestServer),
    // dropped when the environment goes.
    Db::Connection useDatabase(Dialect::Engine engine);
    // A fresh database on `engine` holding only `tables` (a file of the
    // test's folder, or a database of its own on the test server); it is not
    // made the database in use.
    Db::Connection scratchDatabase(Dialect::Engine engine, const QList<TableDef> &tables);
    // Where such a database goes: a file path not yet taken, or the address
    // of a new empty database on the test server, dropped with the environment.
    QString scratchLocation(Dialect::Engine engine);
    QString emptyServerDatabase() { return scratchLocation(Dialect::Engine::Postgres); }

    // Logs in without the dialog: sets the login state directly.
    void loginAs(const QString &operatorName, const QString &userRights);
    // The same as the shipped administrator with every right, for a test of
    // a window only he may open.
    static void loginAsAdministrator();

    MessageRecorder &messages() { return *m_messages; }
    DesktopRecorder &desktop() { return *m_desktop; }

    // A rights string for scope `uright` with the listed keys granted.
    static QString rights(const QString &uright, const QStringList &granted = {}, bool administrator = false);

private:
    QTemporaryDir m_dir;
    QStringList m_serverDatabases;
    MessageRecorder *m_messages;
    DesktopRecorder *m_desktop;
};
