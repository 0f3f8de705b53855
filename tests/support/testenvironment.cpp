#include "testenvironment.h"

#include "desktoprecorder.h"
#include "messagerecorder.h"

#include "shared/appstate.h"
#include "shared/database.h"
#include "shared/desktop.h"
#include "shared/messages.h"
#include "shared/rights.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTest>

TestEnvironment::TestEnvironment()
{
    QVERIFY2(m_dir.isValid(), "no temporary folder");
    qputenv("CLCRM_HOME", m_dir.path().toUtf8());
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    Db::closeAll();
    resetAppState();

    // The skin pictures, as the build copies them beside the program.
    const QString source = qEnvironmentVariable("CLHY_SOURCE_DIR") + QStringLiteral("/resources/bmp");
    QDir().mkpath(path(QStringLiteral("bmp")));
    for (const QString &name : QDir(source).entryList(QDir::Files))
        QFile::copy(source + QLatin1Char('/') + name, path(QStringLiteral("bmp/") + name));

    auto messages = std::make_unique<MessageRecorder>();
    m_messages = messages.get();
    Messages::install(std::move(messages));
    auto desktop = std::make_unique<DesktopRecorder>();
    m_desktop = desktop.get();
    Desktop::install(std::move(desktop));
}

TestEnvironment::~TestEnvironment()
{
    Db::closeAll();
    resetAppState();
    Messages::install(nullptr);
    Desktop::install(nullptr);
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

QSqlDatabase TestEnvironment::useLocalDatabase()
{
    QString error;
    QSqlDatabase db = Db::local(&error);
    if (!db.isValid())
        qWarning("local database: %s", qPrintable(error));
    appState().ConnectionString = db.databaseName();
    return db;
}

void TestEnvironment::loginAs(const QString &operatorName, const QString &userRights)
{
    appState().OperatorName = operatorName;
    appState().UserRights = userRights;
}

QString TestEnvironment::rights(const QString &uright, const QStringList &granted, bool administrator)
{
    QString r = QStringLiteral("per=%1;Uright=%2;").arg(administrator ? QStringLiteral("1") : QStringLiteral("0"), uright);
    for (const QString &key : Rights::flagKeys())
        r += key + (granted.contains(key) ? QStringLiteral("=1;") : QStringLiteral("=0;"));
    return r;
}
