#include "database.h"

#include "appstate.h"
#include "folders.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>

namespace Db {

static QString connectionName(const QString &path)
{
    return QStringLiteral("clhy:") + QFileInfo(path).absoluteFilePath();
}

QSqlDatabase open(const QString &path, const QList<TableDef> &tables, Create create, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return QSqlDatabase();
    };
    if (path.isEmpty())
        return fail(QStringLiteral("没有指定数据库文件"));
    const QString name = connectionName(path);
    if (QSqlDatabase::contains(name)) {
        QSqlDatabase db = QSqlDatabase::database(name);
        if (db.isOpen() && QFileInfo::exists(path))
            return db;
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
    const QFileInfo file(path);
    if (!file.exists()) {
        if (create == Create::Never)
            return fail(QStringLiteral("数据库文件不存在：%1").arg(QDir::toNativeSeparators(path)));
        if (!QDir().mkpath(file.absolutePath()))
            return fail(Reason::noFolder() + QStringLiteral("：") + file.absolutePath());
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(file.absoluteFilePath());
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open()) {
        const QString why = Result::failed(Reason::noDatabase(), db.lastError().text()).error;
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        return fail(why);
    }
    QSqlQuery pragma(db);
    pragma.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
    pragma.finish();
    QString why;
    if (!Schema::ensure(db, tables, &why)) {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        return fail(Result::failed(QStringLiteral("无法建立数据表"), why).error);
    }
    return db;
}

QSqlDatabase inUse(QString *error)
{
    return open(appState().ConnectionString, Schema::mainTables(), Create::Never, error);
}

QSqlDatabase local(QString *error)
{
    return open(DataFolder::localDatabase(), Schema::mainTables(), Create::IfMissing, error);
}

void closeAll()
{
    for (const QString &name : QSqlDatabase::connectionNames()) {
        if (!name.startsWith(QLatin1String("clhy:")))
            continue;
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
}

QString databaseFolder()
{
    return QFileInfo(appState().ConnectionString).absolutePath();
}

bool exec(QSqlQuery &query, const BoundSql &sql)
{
    if (!query.prepare(sql.sql))
        return false;
    for (const QVariant &v : sql.values)
        query.addBindValue(v);
    return query.exec();
}

Result run(QSqlDatabase db, const BoundSql &sql)
{
    if (!db.isValid())
        return Result::failed(Reason::noDatabase());
    QSqlQuery q(db);
    if (exec(q, sql))
        return Result::done();
    return Result::failed(Reason::writeFailed(), q.lastError().text());
}

Result insert(QSqlDatabase db, const BoundSql &sql)
{
    if (!db.isValid())
        return Result::failed(Reason::noDatabase());
    QSqlQuery q(db);
    if (exec(q, sql))
        return Result::done(q.lastInsertId().toLongLong());
    return Result::failed(Reason::writeFailed(), q.lastError().text());
}

std::optional<QVariant> scalar(QSqlDatabase db, const BoundSql &sql)
{
    QSqlQuery q(db);
    if (!exec(q, sql) || !q.next())
        return std::nullopt;
    return q.value(0);
}

QString isDateSql(const QString &column)
{
    // date() alone lets 30 February through; a modifier makes SQLite normalise it.
    return QStringLiteral("(date(%1, '+0 days') = %1)").arg(column);
}

Transaction::Transaction(QSqlDatabase db, Lock lock)
    : m_db(std::move(db))
{
    if (!m_db.isValid())
        return;
    if (lock == Lock::Immediate && m_db.driverName() == QLatin1String("QSQLITE")) {
        // SQLite's own form; commit and rollback end it as they end any other.
        QSqlQuery begin(m_db);
        m_active = begin.exec(QStringLiteral("BEGIN IMMEDIATE"));
        return;
    }
    // Other servers lock the rows a statement writes; a plain start will do.
    m_active = m_db.transaction();
}

Transaction::~Transaction()
{
    if (m_active)
        m_db.rollback();
}

Result Transaction::commit()
{
    if (!m_active)
        return Result::failed(Reason::noTransaction(), m_db.lastError().text());
    if (!m_db.commit())
        return Result::failed(Reason::commitFailed(), m_db.lastError().text());
    m_active = false;
    return Result::done();
}

} // namespace Db
