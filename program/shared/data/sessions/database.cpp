#include "shared/data/sessions/database.h"

#include "shared/data/state/appstate.h"
#include "shared/data/saves/exchange.h"
#include "shared/data/files/filemodes.h"
#include "shared/data/files/folders.h"
#include "shared/data/sessions/readwatch.h"
#include "shared/data/sessions/serveraddress.h"
#include "shared/data/sessions/serversession.h"
#include "shared/data/schema/shopfile.h"
#include "shared/data/schema/shoppreparation.h"
#include "shared/data/sessions/sqlitesession.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

namespace Db {

namespace {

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

Connection failed(DbTrouble::Trouble *trouble, DbTrouble::Kind kind, const QString &detail = {})
{
    if (trouble)
        *trouble = {kind, detail.simplified()};
    return Connection();
}

Opener serverOpener(const ServerAddress &address)
{
    return [address](Access, QSqlError *error) -> std::unique_ptr<Session> {
        return ServerSession::open(address, error);
    };
}

Opener fileOpener(const QString &path)
{
    return [path](Access access, QSqlError *error) -> std::unique_ptr<Session> {
        // Only opened again while it is there: a file that is gone is never made anew.
        return SqliteSession::open(path, access == Access::ReadOnly ? SqliteSession::Mode::ReadOnly
                                                                    : SqliteSession::Mode::ReadWrite,
                                   error);
    };
}

Connection openServer(const QString &text, const QList<TableDef> &tables, Create create, DbTrouble::Trouble *trouble)
{
    using DbTrouble::Kind;
    const auto address = ServerAddress::parse(text);
    if (!address)
        return failed(trouble, Kind::BadAddress);
    const QString key = address->text();
    if (Connection db = Connection::registered(key); db.isValid())
        return db; // a lost session is opened again at its next statement
    QSqlError error;
    std::unique_ptr<ServerSession> session = ServerSession::open(*address, &error);
    if (!session)
        return failed(trouble, DbTrouble::ofServerLogin(*address, error), DbTrouble::said(error));
    Connection db = Connection::add(key, std::move(session), serverOpener(*address));
    noteKeys(tables);
    if (create == Create::Never && !Schema::hasAny(db, tables))
        return db; // a server without the tables gets them only when asked
    QString why;
    if (!ShopPreparation::ensure(db, tables, &why)) {
        close(key);
        return failed(trouble, Kind::NoTables, why);
    }
    return db;
}

// Why a SQLite file that SQLite could not open or read cannot be used.
DbTrouble::Kind fileTrouble(const QSqlError &error)
{
    const DbTrouble::Kind kind = DbTrouble::ofFile(error);
    return kind == DbTrouble::Kind::Other ? DbTrouble::Kind::Damaged : kind;
}

Connection openFile(const QString &path, const QList<TableDef> &tables, Create create, DbTrouble::Trouble *trouble)
{
    using DbTrouble::Kind;
    const QFileInfo file(path);
    const QString key = file.absoluteFilePath();
    if (Connection db = Connection::registered(key); db.isValid()) {
        if (file.exists())
            return db;
        close(key);
    }
    const QString shown = QDir::toNativeSeparators(key);
    if (file.isDir())
        return failed(trouble, Kind::FolderInPlace, shown);
    // An empty file is what a failed copy or a full disk leaves: SQLite would
    // take it for a new database.
    const bool empty = !file.exists() || file.size() == 0;
    if (empty && create == Create::Never)
        return failed(trouble, file.exists() ? Kind::EmptyFile : Kind::NoFile, shown);
    QString why;
    if (!file.exists() && !FileModes::createEmpty(key, &why))
        return failed(trouble, Kind::NoAccess, why);
    QSqlError error;
    // A file that was there is looked at first without changing it: only
    // the shop's own is opened for writing (and a journal beside it played
    // back); another program's database is never filled with the tables,
    // nor changed at all. A file that is no database, or a damaged one,
    // shows here.
    if (!empty) {
        // Not read while another program builds its indexes: it holds the file meanwhile.
        ShopPreparation::awaitOthers(key);
        const auto held = ShopFile::tablesIn(key, &error);
        if (!held)
            return failed(trouble, fileTrouble(error), DbTrouble::said(error));
        if (const auto refused = ShopFile::refusal(key, *held, tables))
            return failed(trouble, refused->kind, refused->detail);
    }
    std::unique_ptr<SqliteSession> session = SqliteSession::open(key, SqliteSession::Mode::ReadWrite, &error);
    if (!session)
        return failed(trouble, DbTrouble::ofFile(error) == Kind::Damaged ? Kind::Damaged : Kind::NoAccess,
                      DbTrouble::said(error));
    const Outcome first = session->run({QStringLiteral("select count(*) from sqlite_master"), {}});
    if (!first.ok())
        return failed(trouble, fileTrouble(first.error), DbTrouble::said(first.error));
    // A database the program writes, found at start rather than at the
    // first save.
    if (!tables.isEmpty() && session->isReadOnly())
        return failed(trouble, Kind::ReadOnlyFile, shown);
    Connection db = Connection::add(key, std::move(session), fileOpener(key));
    execute(db, {QStringLiteral("PRAGMA journal_mode=DELETE"), {}});
    noteKeys(tables);
    if (!ShopPreparation::ensure(db, tables, &why)) {
        close(key);
        return failed(trouble, Kind::NoTables, why);
    }
    if (empty)
        ShopFile::noteMade(key);
    return db;
}

} // namespace

Connection open(const QString &path, const QList<TableDef> &tables, Create create, DbTrouble::Trouble *trouble)
{
    DbTrouble::Trouble why{DbTrouble::Kind::NoFile, {}};
    Connection db;
    if (!path.isEmpty())
        db = ServerAddress::looksLikeOne(path) ? openServer(path, tables, create, &why) : openFile(path, tables, create, &why);
    if (!db.isValid()) {
        // Nothing of it can be read by a window that opens now.
        ReadWatch::openFailed(why.text());
        if (trouble)
            *trouble = why;
    }
    return db;
}

Connection open(const QString &path, const QList<TableDef> &tables, Create create, QString *error)
{
    DbTrouble::Trouble trouble;
    Connection db = open(path, tables, create, &trouble);
    if (!db.isValid() && error)
        *error = trouble.text();
    return db;
}

Connection inUse(DbTrouble::Trouble *trouble)
{
    return open(appState().ConnectionString, Schema::mainTables(), Create::Never, trouble);
}

Connection inUse(QString *error)
{
    return open(appState().ConnectionString, Schema::mainTables(), Create::Never, error);
}

bool inUseIsOnServer()
{
    return ServerAddress::looksLikeOne(appState().ConnectionString);
}

Connection local(DbTrouble::Trouble *trouble)
{
    const Create create = DataFolder::holdsData() ? Create::Never : Create::IfMissing;
    return open(DataFolder::localDatabase(), Schema::mainTables(), create, trouble);
}

Connection local(QString *error)
{
    DbTrouble::Trouble trouble;
    Connection db = local(&trouble);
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
    QSqlError why;
    if (ServerSession::open(*parsed, &why))
        return true;
    if (error)
        *error = DbTrouble::Trouble{DbTrouble::ofServerLogin(*parsed, why), DbTrouble::said(why)}.text();
    return false;
}

Stored findOut(const UnsureCommit &commit, QString *why)
{
    // A commit that wrote no key can never be asked about.
    if (commit.key.isEmpty()) {
        if (why)
            *why = commit.reason;
        return Stored::Unknown;
    }
    // Asked where it is now, were it closed and opened again meanwhile.
    QString openError;
    const Connection db = open(commit.where, {}, Create::Never, &openError);
    QSqlError error;
    const Stored stored = db.isValid() ? db.stored(commit.key, &error) : Stored::Unknown;
    if (stored != Stored::Unknown || !why)
        return stored;
    if (!db.isValid())
        *why = openError;
    // A lock waited for in vain: the server still holds that transaction open.
    else if (error.nativeErrorCode() == DbTrouble::serverLockNotAvailable)
        *why = Result::failed(QStringLiteral("服务器上那次保存还没有结束"), DbTrouble::said(error)).error;
    else
        *why = Result::failed(writeReason(db.engine(), error), DbTrouble::said(error)).error;
    return stored;
}

bool isEmptyServer(const Connection &db)
{
    if (!db.isValid() || db.engine() != Dialect::Engine::Postgres)
        return false;
    // Asked first (a lost session is opened again for it); no tables read
    // from a server that went away is no empty server.
    const bool none = !Schema::hasAny(db, Schema::mainTables());
    return none && db.isOpen() && !db.lastError().isValid();
}

Result createTables(const Connection &db)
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
    Connection::close(address ? address->text() : QFileInfo(path).absoluteFilePath());
}

void closeAll()
{
    Connection::closeAll();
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
    return ServerSession::passwordFile();
}

BoundSql insertTellingKey(const Connection &db, const BoundSql &sql)
{
    if (!db.isValid() || Dialect::of(db).tellsNewKeys())
        return sql;
    static const QRegularExpression into(QStringLiteral(R"re(^\s*insert\s+into\s+"?(\w+)"?)re"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QString key = keyColumns().value(into.match(sql.sql).captured(1).toLower());
    if (key.isEmpty())
        return sql;
    return {sql.sql + QStringLiteral(" RETURNING ") + Dialect::name(key), sql.values};
}

qint64 insertedKey(const Outcome &outcome, const FirstRow &row)
{
    if (row.values && !row.values->isEmpty())
        return row.values->constFirst().toLongLong();
    return outcome.lastKey;
}

Result insertChecked(const Connection &db, const BoundSql &check, const Allowed &allowed, const BoundSql &sql)
{
    Transaction transaction(db, Lock::Late);
    if (!transaction.isActive())
        return transaction.failure();
    Exchange writes(db);
    const auto checked = writes.read(check);
    const auto inserted = writes.insert(sql);
    if (const auto why = writes.send(checked, allowed))
        return *why;
    const Result committed = transaction.commit();
    return committed ? Result::done(writes.newKey(inserted)) : committed;
}

Result insert(const Connection &db, const BoundSql &sql)
{
    if (!db.isValid())
        return Result::failed(Reason::noDatabase());
    FirstRow row;
    const Outcome out = execute(db, insertTellingKey(db, sql), &row);
    if (!out.ok())
        return writeFailure(db, out.error);
    return Result::done(insertedKey(out, row));
}

} // namespace Db
