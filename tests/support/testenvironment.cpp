/*
 * Gives one test an isolated program state: a temporary home, the pictures copied beside a program
 * folder, settings redirected, messages and the desktop recorded, and the login state reset. The
 * database helpers copy a SQLite file built once per process, or make databases on the test server
 * and remember each address so the destructor drops it. The destructor closes windows, then
 * connections, then drops those server databases, and undoes the global installs.
 */
#include "testenvironment.h"

#include "desktoprecorder.h"
#include "formdriver.h"
#include "messagerecorder.h"
#include "testserver.h"

#include "mainschema.h"
#include "openers.h"
#include "shared/data/state/appstate.h"
#include "shared/data/sessions/database.h"
#include "shared/data/files/folders.h"
#include "shared/data/state/rights.h"
#include "shared/ui/desktop.h"
#include "shared/ui/messages.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSettings>
#include <QTest>

namespace {

// The shipped database, built once for the whole test program.
QString shippedDatabase()
{
    // Both statics live until the program exits, so the folder and its file outlast every
    // environment that copies from them.
    static QTemporaryDir folder;
    static const QString file = [] {
        const QString path = folder.filePath(QStringLiteral("clcrm.db"));
        QString error;
        {
            Db::Connection db = Db::open(path, Schema::mainTables(), Db::Create::IfMissing, &error);
            if (!db.isValid())
                qWarning("shipped database: %s", qPrintable(error));
        }
        Db::closeAll();
        return path;
    }();
    return file;
}

} // namespace

TestEnvironment::TestEnvironment()
{
    QVERIFY2(m_dir.isValid(), "no temporary folder");
    qputenv("CLCRM_HOME", m_dir.path().toUtf8());
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    // Connections and login state left by an earlier environment are cleared before this test
    // installs its own.
    Db::closeAll();
    resetAppState();
    MainSchema::install();
    ProgramOpeners::install();
    // The program's own files in a folder of the test's, the pictures copied
    // there as the build copies them beside the program.
    const QString program = path(QStringLiteral("program"));
    const QString source = qEnvironmentVariable("CLHY_SOURCE_DIR") + QStringLiteral("/resources/bmp");
    QDir().mkpath(program + QStringLiteral("/bmp"));
    for (const QString &name : QDir(source).entryList(QDir::Files))
        QFile::copy(source + QLatin1Char('/') + name, program + QStringLiteral("/bmp/") + name);
    ProgramFiles::setPath(program);
    // Per-user and machine settings live in the test's folder, never in the tester's own.
    for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        QSettings::setPath(format, QSettings::UserScope, path(QStringLiteral("settings/user")));
        QSettings::setPath(format, QSettings::SystemScope, path(QStringLiteral("settings/system")));
    }

    auto messages = std::make_unique<MessageRecorder>();
    m_messages = messages.get();
    // Ownership moves to Messages; the kept pointer serves messages() until the destructor
    // installs nullptr.
    Messages::install(std::move(messages));
    auto desktop = std::make_unique<DesktopRecorder>();
    m_desktop = desktop.get();
    Desktop::install(std::move(desktop));
}

TestEnvironment::~TestEnvironment()
{
    Kit::closeAllWindows();
    Db::closeAll();
    // Dropped only after Db::closeAll, so no connection of this process is still using them.
    for (const QString &address : std::as_const(m_serverDatabases))
        TestServer::drop(address);
    resetAppState();
    Messages::install(nullptr);
    Desktop::install(nullptr);
    ProgramFiles::setPath(QString());
    qunsetenv("CLCRM_HOME");
}

QString TestEnvironment::home() const
{
    return m_dir.path();
}

QString TestEnvironment::path(const QString &relative) const
{
    return m_dir.filePath(relative);
}

Db::Connection TestEnvironment::useLocalDatabase()
{
    const QString target = DataFolder::localDatabase();
    // Copied only when missing, so a file the test already placed there is kept; the copy is then
    // made readable and writable by its owner.
    if (!QFile::exists(target)) {
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(shippedDatabase(), target);
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    }
    QString error;
    Db::Connection db = Db::local(&error);
    if (!db.isValid())
        qWarning("local database: %s", qPrintable(error));
    // Records the opened file as the database in use, as the server branch records its address.
    appState().ConnectionString = db.databaseName();
    return db;
}

Db::Connection TestEnvironment::useDatabase(Dialect::Engine engine)
{
    if (engine == Dialect::Engine::Sqlite)
        return useLocalDatabase();
    const QString address = TestServer::newShippedDatabase();
    // Without a server database there is nothing to drop, and an invalid connection is returned.
    if (address.isEmpty())
        return {};
    m_serverDatabases << address;
    appState().ConnectionString = address;
    QString error;
    Db::Connection db = Db::inUse(&error);
    if (!db.isValid())
        qWarning("server database: %s", qPrintable(error));
    return db;
}

Db::Connection TestEnvironment::scratchDatabase(Dialect::Engine engine, const QList<TableDef> &tables)
{
    const QString where = scratchLocation(engine);
    if (where.isEmpty())
        return {};
    QString error;
    Db::Connection db = Db::open(where, tables, Db::Create::IfMissing, &error);
    if (!db.isValid())
        qWarning("scratch database: %s", qPrintable(error));
    return db;
}

QString TestEnvironment::scratchLocation(Dialect::Engine engine)
{
    if (engine == Dialect::Engine::Sqlite) {
        // The counter is shared by every environment in the process, so names keep rising: the
        // first call gives scratch1.db and the next scratch2.db, even in a new folder.
        static int files = 0;
        return path(QStringLiteral("scratch%1.db").arg(++files));
    }
    const QString address = TestServer::newDatabase();
    if (!address.isEmpty())
        m_serverDatabases << address;
    return address;
}

void TestEnvironment::loginAs(const QString &operatorName, const QString &userRights)
{
    appState().OperatorName = operatorName;
    appState().UserRights = userRights;
}

void TestEnvironment::loginAsAdministrator()
{
    appState().OperatorName = QStringLiteral("system");
    appState().UserRights = rights(QStringLiteral("1"), Rights::flagKeys(), true);
}

QString TestEnvironment::rights(const QString &uright, const QStringList &granted, bool administrator)
{
    // With flag keys k1 and k2, rights("2", {"k1"}) gives "per=0;Uright=2;k1=1;k2=0;": every flag
    // key appears, granted or not.
    QString r = QStringLiteral("per=%1;Uright=%2;").arg(administrator ? QStringLiteral("1") : QStringLiteral("0"), uright);
    for (const QString &key : Rights::flagKeys())
        r += key + (granted.contains(key) ? QStringLiteral("=1;") : QStringLiteral("=0;"));
    return r;
}
