#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>
#include <memory>

class MessageRecorder;
class DesktopRecorder;

// A fresh program folder for one test: $CLCRM_HOME points at a temporary
// folder holding the skin pictures, the locale is zh_CN, the login state is
// empty, message boxes and the desktop are recorded, and every database
// connection is closed when the environment goes.
class TestEnvironment
{
public:
    TestEnvironment();
    ~TestEnvironment();
    TestEnvironment(const TestEnvironment &) = delete;
    TestEnvironment &operator=(const TestEnvironment &) = delete;

    QString home() const;
    QString path(const QString &relative) const;

    // The local database, created with its shipped rows, made the database in use.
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
