/*
 * Opens SQLite files as named Qt connections and hands back an already-open one for the same file.
 * A new connection gets a five-second busy timeout, a rollback journal mode and the given schema.
 * Small helpers prepare and bind statements positionally. Transaction rolls back in its destructor
 * unless commit succeeded.
 */
#include "database.h"

#include "appstate.h"
#include "programfolder.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>

namespace Db {

static QString connectionName(const QString &path)
{
    // The name comes from the absolute path, so two spellings of one file share a connection. The
    // "clhy:" prefix is how closeAll finds them.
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
        return fail(QStringLiteral("no database file is named"));
    const QString name = connectionName(path);
    if (QSqlDatabase::contains(name)) {
        QSqlDatabase db = QSqlDatabase::database(name);
        // An open connection is reused only while its file still exists. Otherwise the
        // registration is dropped and the file is opened afresh.
        if (db.isOpen() && QFileInfo::exists(path))
            return db;
        // The local handle must be released before removeDatabase, or Qt reports the connection as
        // still in use.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
    const QFileInfo file(path);
    if (!file.exists()) {
        if (create == Create::Never)
            return fail(QStringLiteral("the database %1 does not exist").arg(QDir::toNativeSeparators(path)));
        if (!QDir().mkpath(file.absolutePath()))
            return fail(QStringLiteral("cannot create the folder %1").arg(file.absolutePath()));
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(file.absoluteFilePath());
    // A file locked by another writer is waited on for up to 5000 ms instead of failing at once.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open()) {
        const QString why = db.lastError().text();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        return fail(why);
    }
    QSqlQuery pragma(db);
    // DELETE mode keeps SQLite's rollback journal, not a write-ahead log, so no WAL files are left
    // beside the database.
    pragma.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
    pragma.finish();
    QString why;
    // When the schema cannot be brought up, the connection is removed, so the next open starts
    // again from nothing.
    if (!Schema::ensure(db, tables, &why)) {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        return fail(why);
    }
    return db;
}

QSqlDatabase inUse(QString *error)
{
    // The database in use must already exist; a missing file is an error, not a new database.
    return open(appState().ConnectionString, Schema::mainTables(), Create::Never, error);
}

QSqlDatabase local(QString *error)
{
    return open(ProgramFolder::localDatabase(), Schema::mainTables(), Create::IfMissing, error);
}

void closeAll()
{
    for (const QString &name : QSqlDatabase::connectionNames()) {
        if (!name.startsWith(QLatin1String("clhy:")))
            continue;
        {
            // database(name, false) does not reopen a closed connection. The block ends the
            // handle's life before removeDatabase.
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
    // Values bind in order to the '?' placeholders.
    for (const QVariant &v : sql.values)
        query.addBindValue(v);
    return query.exec();
}

bool run(QSqlDatabase db, const BoundSql &sql, QString *error)
{
    QSqlQuery q(db);
    if (exec(q, sql))
        return true;
    if (error)
        *error = q.lastError().text();
    return false;
}

std::optional<QVariant> scalar(QSqlDatabase db, const BoundSql &sql)
{
    QSqlQuery q(db);
    // Nothing when the statement fails or yields no row. A NULL first column still comes back as a
    // null QVariant.
    if (!exec(q, sql) || !q.next())
        return std::nullopt;
    return q.value(0);
}

QString isDateSql(const QString &column)
{
    // date() alone lets 30 February through; a modifier makes SQLite normalise it.
    return QStringLiteral("(date(%1, '+0 days') = %1)").arg(column);
}

Transaction::Transaction(QSqlDatabase db)
    : m_db(std::move(db))
{
    // Active only when a transaction really began, so the destructor never rolls back one that was
    // never started.
    m_active = m_db.isValid() && m_db.transaction();
}

Transaction::~Transaction()
{
    if (m_active)
        m_db.rollback();
}

bool Transaction::commit(QString *error)
{
    if (!m_active) {
        if (error)
            *error = QStringLiteral("no transaction could be started: ") + m_db.lastError().text();
        return false;
    }
    if (!m_db.commit()) {
        if (error)
            *error = m_db.lastError().text();
        return false;
    }
    // Cleared so that the destructor does not roll back what was committed.
    m_active = false;
    return true;
}

} // namespace Db
