#pragma once

#include <QSqlDatabase>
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
    QSqlDatabase useLocalDatabase();

    // Logs in without the dialog: sets the login state directly.
    void loginAs(const QString &operatorName, const QString &userRights);

    MessageRecorder &messages() { return *m_messages; }
    DesktopRecorder &desktop() { return *m_desktop; }

    // A rights string for scope `uright` with the listed keys granted.
    static QString rights(const QString &uright, const QStringList &granted = {}, bool administrator = false);

private:
    QTemporaryDir m_dir;
    MessageRecorder *m_messages;
    DesktopRecorder *m_desktop;
};
