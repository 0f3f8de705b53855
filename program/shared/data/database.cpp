#include "database.h"

#include "appstate.h"
#include "dialect.h"
#include "filemodes.h"
#include "folders.h"
#include "serveraddress.h"
#include "serverrows.h"
#include "shopfile.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QThread>

namespace Db {

namespace {

// The lock a server's immediate transactions take, one at a time.
constexpr qint64 writerLock = 0x436c48590002;

QString connectionName(const QString &path)
{
    return QStringLiteral("clhy:") + path;
}

// Per connection: failures for another workstation's sake, and commits.
QHash<const QSqlDriver *, Attempt> &attempts()
{
    static QHash<const QSqlDriver *, Attempt> counts;
    return counts;
}

// Whether an error means that another workstation held what the statement
// needed, so that the same work may succeed a moment later.
bool isConflict(const QSqlDriver *driver, const QSqlError &error)
{
    const QString code = error.nativeErrorCode();
    if (!driver || code.isEmpty())
        return false;
    if (driver->dbmsType() == QSqlDriver::PostgreSQL) {
        // Serialization failure, deadlock, lock not available.
        return code == QLatin1String("40001") || code == QLatin1String("40P01") || code == QLatin1String("55P03");
    }
    const int primary = code.toInt() & 0xff; // extended codes keep the primary one in their low byte
    return primary == 5 || primary == 6;    // SQLITE_BUSY, SQLITE_LOCKED
}

void noteFailure(const QSqlDriver *driver, const QSqlError &error)
{
    if (isConflict(driver, error))
        ++attempts()[driver].conflicts;
}

// The reason of a failed write: another workstation in the way, a server
// that went away, or else `otherwise` (the database refusing it).
QString writeReason(const QSqlDriver *driver, const QSqlError &error, const QString &otherwise = Reason::writeFailed())
{
    if (isConflict(driver, error))
        return Reason::busy();
    if (driver && driver->dbmsType() == QSqlDriver::PostgreSQL && DbTrouble::connectionLost(error))
        return DbTrouble::reason(DbTrouble::Kind::ConnectionLost);
    return otherwise;
}

// Keys of the tables opened so far, so that an insert on a server can ask
// for the key it made.
QHash<QString, QString> &keyColumns()
{
    static QHash<QString, QString> keys;
    return keys;
}

void noteKeys(const QList<TableDef> &tables)
{
    for (const TableDef &t : tables) {
        for (const ColumnDef &c : t.columns) {
            if (c.kind == ColumnKind::AutoKey)
                keyColumns().insert(t.name.toLower(), c.name);
        }
    }
}

// A statement with values on a server, run through libpq in one round trip
// rather than as Qt's driver runs it (PREPARE, EXECUTE, DEALLOCATE: three);
// nothing when Qt's driver is to run it. A failure is said and counted as
// Qt's would be. With `key`, the first column of its first row.
std::optional<Result> runOnServer(const QSqlDatabase &db, const BoundSql &sql, bool key = false)
{
    pg_conn *server = sql.values.isEmpty() ? nullptr : ServerRows::handle(db);
    if (!server)
        return std::nullopt;
    const ServerRows::Rows rows(server, sql);
    if (!rows.ok()) {
        const QSqlError error = rows.sqlError();
        noteFailure(db.driver(), error);
        return Result::failed(writeReason(db.driver(), error), DbTrouble::driverText(error));
    }
    return Result::done(key && rows.rows() > 0 && rows.columns() > 0 ? rows.integer(0, 0) : 0);
}

QSqlDatabase failed(DbTrouble::Trouble *trouble, DbTrouble::Kind kind, const QString &detail = {})
{
    if (trouble)
        *trouble = {kind, detail.simplified()};
    return QSqlDatabase();
}

void drop(QSqlDatabase &db, const QString &name)
{
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
}

void configure(QSqlDatabase &db, const ServerAddress &address)
{
    db.setHostName(address.host);
    db.setPort(address.port);
    db.setDatabaseName(address.database);
    db.setUserName(address.user);
    // The password is never given here: libpq takes it from this machine's
    // password file when there is one, else from ~/.pgpass.
    QStringList options = {QStringLiteral("connect_timeout=5"), QStringLiteral("application_name=Cl_HY"),
                           // A workstation that holds a lock too long makes the others give up and retry.
                           QStringLiteral("options='-c lock_timeout=5000 -c client_min_messages=warning'")};
    const QString passwords = serverPasswordFile();
    if (QFileInfo::exists(passwords) && !passwords.contains(QLatin1Char(';')))
        options << QStringLiteral("passfile=") + ServerAddress::quotedValue(passwords);
    db.setConnectOptions(options.join(QLatin1Char(';')));
}

QSqlDatabase openServer(const QString &text, const QList<TableDef> &tables, Create create, DbTrouble::Trouble *trouble)
{
    using DbTrouble::Kind;
    const auto address = ServerAddress::parse(text);
    if (!address)
        return failed(trouble, Kind::BadAddress);
    const QString name = connectionName(address->text());
    if (QSqlDatabase::contains(name)) {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isOpen())
            return db;
        // The driver closes a connection whose server went away (stopped,
        // restarted, the network down): a new session on the same
        // connection, so that every holder of it has the new one.
        if (db.isValid() && db.open())
            return db;
        const QSqlError error = db.lastError();
        return failed(trouble, DbTrouble::ofServerLogin(*address, error), DbTrouble::driverText(error));
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    if (!db.isValid()) {
        QSqlDatabase::removeDatabase(name);
        return failed(trouble, Kind::NoDriver);
    }
    configure(db, *address);
    if (!db.open()) {
        const QSqlError error = db.lastError();
        drop(db, name);
        return failed(trouble, DbTrouble::ofServerLogin(*address, error), DbTrouble::driverText(error));
    }
    noteKeys(tables);
    if (create == Create::Never && !Schema::hasAny(db, tables))
        return db; // a server without the tables gets them only when asked
    QString why;
    if (!Schema::ensure(db, tables, &why)) {
        drop(db, name);
        return failed(trouble, Kind::NoTables, why);
    }
    return db;
}

QSqlDatabase openFile(const QString &path, const QList<TableDef> &tables, Create create, DbTrouble::Trouble *trouble)
{
    using DbTrouble::Kind;
    const QString name = connectionName(QFileInfo(path).absoluteFilePath());
    if (QSqlDatabase::contains(name)) {
        QSqlDatabase db = QSqlDatabase::database(name);
        if (db.isOpen() && QFileInfo::exists(path))
            return db;
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
    const QFileInfo file(path);
    const QString shown = QDir::toNativeSeparators(file.absoluteFilePath());
    if (file.isDir())
        return failed(trouble, Kind::NoAccess, shown);
    // An empty file is what a failed copy or a full disk leaves: SQLite would
    // take it for a new database.
    const bool empty = !file.exists() || file.size() == 0;
    if (empty && create == Create::Never)
        return failed(trouble, file.exists() ? Kind::EmptyFile : Kind::NoFile, shown);
    QString why;
    if (!file.exists() && !FileModes::createEmpty(path, &why))
        return failed(trouble, Kind::NoAccess, why);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(file.absoluteFilePath());
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open()) {
        const QSqlError error = db.lastError();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        return failed(trouble, DbTrouble::ofFile(error) == Kind::Damaged ? Kind::Damaged : Kind::NoAccess,
                      DbTrouble::driverText(error));
    }
    {
        // SQLite reads the file only now: a file that is no database, or a
        // damaged one, shows here.
        QSqlQuery first(db);
        if (!first.exec(QStringLiteral("select count(*) from sqlite_master"))) {
            const QSqlError error = first.lastError();
            first = QSqlQuery();
            drop(db, name);
            const Kind kind = DbTrouble::ofFile(error);
            return failed(trouble, kind == Kind::Other ? Kind::Damaged : kind, DbTrouble::driverText(error));
        }
    }
    // A file that was there is used only when it holds the tables; another
    // program's database is never filled with them.
    if (!empty) {
        if (const auto refused = ShopFile::refusal(db, tables)) {
            drop(db, name);
            return failed(trouble, refused->kind, refused->detail);
        }
    }
    QSqlQuery pragma(db);
    pragma.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
    pragma.finish();
    noteKeys(tables);
    if (!Schema::ensure(db, tables, &why)) {
        drop(db, name);
        return failed(trouble, Kind::NoTables, why);
    }
    if (empty)
        ShopFile::noteMade(file.absoluteFilePath());
    return db;
}

} // namespace

QSqlDatabase open(const QString &path, const QList<TableDef> &tables, Create create, DbTrouble::Trouble *trouble)
{
    if (path.isEmpty()) {
        if (trouble)
            *trouble = {DbTrouble::Kind::NoFile, {}};
        return {};
    }
    if (ServerAddress::looksLikeOne(path))
        return openServer(path, tables, create, trouble);
    return openFile(path, tables, create, trouble);
}

QSqlDatabase open(const QString &path, const QList<TableDef> &tables, Create create, QString *error)
{
    DbTrouble::Trouble trouble;
    QSqlDatabase db = open(path, tables, create, &trouble);
    if (!db.isValid() && error)
        *error = trouble.text();
    return db;
}

QSqlDatabase inUse(DbTrouble::Trouble *trouble)
{
    return open(appState().ConnectionString, Schema::mainTables(), Create::Never, trouble);
}

QSqlDatabase inUse(QString *error)
{
    return open(appState().ConnectionString, Schema::mainTables(), Create::Never, error);
}

QSqlDatabase local(DbTrouble::Trouble *trouble)
{
    const Create create = DataFolder::holdsData() ? Create::Never : Create::IfMissing;
    return open(DataFolder::localDatabase(), Schema::mainTables(), create, trouble);
}

QSqlDatabase local(QString *error)
{
    DbTrouble::Trouble trouble;
    QSqlDatabase db = local(&trouble);
    if (!db.isValid() && error)
        *error = trouble.text();
    return db;
}

bool reachable(const QString &address, QString *error)
{
    const auto parsed = ServerAddress::parse(address);
    if (!parsed) {
        if (error)
            *error = DbTrouble::Trouble{DbTrouble::Kind::BadAddress, {}}.text();
        return false;
    }
    static int probes = 0;
    const QString name = QStringLiteral("clhy-probe:%1").arg(++probes);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        configure(db, *parsed);
        ok = db.open();
        if (!ok && error)
            *error = DbTrouble::Trouble{DbTrouble::ofServerLogin(*parsed, db.lastError()), DbTrouble::driverText(db.lastError())}
                         .text();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

bool isEmptyServer(const QSqlDatabase &db)
{
    return db.isValid() && db.isOpen() && Dialect::of(db) == Dialect::Engine::Postgres
           && !Schema::hasAny(db, Schema::mainTables());
}

Result createTables(QSqlDatabase db)
{
    if (!db.isValid() || !db.isOpen())
        return Result::failed(Reason::noDatabase());
    QString why;
    if (!Schema::ensure(db, Schema::mainTables(), &why))
        return Result::failed(QStringLiteral("无法建立数据表"), why);
    return Result::done();
}

void close(const QString &path)
{
    const auto address = ServerAddress::parse(path);
    const QString name = connectionName(address ? address->text() : QFileInfo(path).absoluteFilePath());
    if (!QSqlDatabase::contains(name))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        attempts().remove(db.driver());
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

void closeAll()
{
    for (const QString &name : QSqlDatabase::connectionNames()) {
        if (!name.startsWith(QLatin1String("clhy:")))
            continue;
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            attempts().remove(db.driver());
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
}

QString databaseFolder()
{
    const QString &in = appState().ConnectionString;
    if (ServerAddress::looksLikeOne(in))
        return QFileInfo(DataFolder::localDatabase()).absolutePath();
    return QFileInfo(in).absolutePath();
}

QString serverPasswordFile()
{
    return DataFolder::file(QStringLiteral("clcrm/pgpass"));
}

bool exec(QSqlQuery &query, const BoundSql &sql)
{
    bool ok = false;
    if (sql.values.isEmpty()) {
        // Run as it stands: a server prepares only queries and writes, not
        // statements that make or drop things.
        ok = query.exec(sql.sql);
    } else if ((ok = query.prepare(sql.sql))) {
        for (const QVariant &v : sql.values)
            query.addBindValue(v);
        ok = query.exec();
    }
    if (!ok)
        noteFailure(query.driver(), query.lastError());
    return ok;
}

Result writeFailure(const QSqlQuery &q)
{
    return Result::failed(writeReason(q.driver(), q.lastError()), DbTrouble::driverText(q.lastError()));
}

Result run(QSqlDatabase db, const BoundSql &sql)
{
    if (!db.isValid())
        return Result::failed(Reason::noDatabase());
    if (auto done = runOnServer(db, sql))
        return *done;
    QSqlQuery q(db);
    if (exec(q, sql))
        return Result::done();
    return writeFailure(q);
}

Result insert(QSqlDatabase db, const BoundSql &sql)
{
    if (!db.isValid())
        return Result::failed(Reason::noDatabase());
    QSqlQuery q(db);
    if (Dialect::of(db) == Dialect::Engine::Postgres) {
        // The server tells the key of the new row only when asked for it.
        static const QRegularExpression into(QStringLiteral(R"re(^\s*insert\s+into\s+"?(\w+)"?)re"),
                                             QRegularExpression::CaseInsensitiveOption);
        const QString key = keyColumns().value(into.match(sql.sql).captured(1).toLower());
        if (!key.isEmpty()) {
            const BoundSql returning{sql.sql + QStringLiteral(" RETURNING ") + Dialect::name(key), sql.values};
            if (auto done = runOnServer(db, returning, true))
                return *done;
            if (!exec(q, returning))
                return writeFailure(q);
            return Result::done(q.next() ? q.value(0).toLongLong() : 0);
        }
        if (auto done = runOnServer(db, sql))
            return *done;
        if (exec(q, sql))
            return Result::done();
    } else if (exec(q, sql)) {
        return Result::done(q.lastInsertId().toLongLong());
    }
    return writeFailure(q);
}

std::optional<QVariant> scalar(QSqlDatabase db, const BoundSql &sql)
{
    // A query on a server in one round trip; one whose value Qt's driver
    // makes its own way (a date) is asked again through it.
    static const QRegularExpression query(QStringLiteral(R"(^\s*select\b)"), QRegularExpression::CaseInsensitiveOption);
    if (pg_conn *server = sql.values.isEmpty() ? nullptr : ServerRows::handle(db); server && query.match(sql.sql).hasMatch()) {
        const ServerRows::Rows rows(server, sql);
        if (!rows.ok()) {
            noteFailure(db.driver(), rows.sqlError());
            return std::nullopt;
        }
        if (rows.readable())
            return rows.rows() > 0 && rows.columns() > 0 ? std::optional(rows.value(0, 0)) : std::nullopt;
    }
    QSqlQuery q(db);
    if (!exec(q, sql) || !q.next())
        return std::nullopt;
    return q.value(0);
}

QVariant stored(const QVariant &value)
{
    return value.isNull() && value.metaType() != QMetaType::fromType<QString>() ? QVariant(QMetaType::fromType<QString>())
                                                                              : value;
}

QString isDateSql(const QSqlDatabase &db, const QString &column)
{
    return Dialect::isDate(Dialect::of(db), column);
}

Transaction::Transaction(QSqlDatabase db, Lock lock)
    : m_db(std::move(db))
{
    if (!m_db.isValid())
        return;
    const Dialect::Engine engine = Dialect::of(m_db);
    if (lock == Lock::Immediate && engine == Dialect::Engine::Sqlite) {
        // SQLite's own form; commit and rollback end it as they end any other.
        QSqlQuery begin(m_db);
        m_active = begin.exec(QStringLiteral("BEGIN IMMEDIATE"));
        if (!m_active) {
            m_error = begin.lastError();
            noteFailure(m_db.driver(), m_error);
        }
        return;
    }
    m_active = m_db.transaction();
    if (!m_active) {
        m_error = m_db.lastError();
        noteFailure(m_db.driver(), m_error);
        return;
    }
    if (lock == Lock::Immediate) {
        // The server locks only the rows a statement writes; transactions that
        // read before they write take their turn here, as SQLite's writers do.
        // Each statement after the wait sees what the one before committed.
        QSqlQuery turn(m_db);
        if (!turn.exec(QStringLiteral("select pg_advisory_xact_lock(%1)").arg(writerLock))) {
            m_error = turn.lastError();
            noteFailure(m_db.driver(), m_error);
            m_db.rollback();
            m_active = false;
        }
    }
}

Result Transaction::failure() const
{
    if (!m_db.isValid())
        return Result::failed(Reason::noDatabase());
    return Result::failed(writeReason(m_db.driver(), m_error, Reason::noTransaction()), DbTrouble::driverText(m_error));
}

Transaction::~Transaction()
{
    if (m_active)
        m_db.rollback();
}

Result Transaction::commit()
{
    if (!m_active)
        return Result::failed(Reason::noTransaction(), DbTrouble::driverText(m_db.lastError()));
    if (!m_db.commit()) {
        noteFailure(m_db.driver(), m_db.lastError());
        return Result::failed(Reason::commitFailed(), DbTrouble::driverText(m_db.lastError()));
    }
    m_active = false;
    ++attempts()[m_db.driver()].commits;
    return Result::done();
}

Attempt attempt(const QSqlDatabase &db)
{
    return attempts().value(db.driver());
}

bool conflictedSince(const QSqlDatabase &db, const Attempt &since)
{
    const Attempt now = attempt(db);
    return now.conflicts > since.conflicts && now.commits == since.commits;
}

void pauseBeforeRetry(int attempt)
{
    // Apart at random, so that two workstations do not meet again at once.
    QThread::msleep(20 * attempt + QRandomGenerator::global()->bounded(60));
}

} // namespace Db
