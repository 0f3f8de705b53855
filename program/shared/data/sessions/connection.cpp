#include "shared/data/sessions/connection.h"

#include "shared/data/sessions/dbtrouble.h"
#include "shared/data/saves/fieldrecord.h"
#include "shared/data/sessions/readwatch.h"
#include "shared/data/saves/unsurecommits.h"

#include <QElapsedTimer>
#include <QHash>
#include <QRandomGenerator>
#include <QSqlField>
#include <QThread>

#include <algorithm>

namespace Db {

struct Slot
{
    QString key;  // where: a file's path, a server's address
    QString name; // a file's path, a server's database name
    Opener opener;                    // null: never opened again
    std::shared_ptr<Session> current; // the session statements go to between transactions
    std::shared_ptr<Session> pinned;  // the open transaction's session
    Dialect::Engine engine = Dialect::Engine::Sqlite;
    bool closed = false;
    QSqlError lastError;
    Attempt attempts;
    bool wrote = false; // the open transaction wrote
    // The open transaction's first statement that failed, and whether it
    // wrote: a save never commits past it, and says it as the reason.
    QSqlError firstFailure;
    bool firstFailureWrote = false;
    // The open transaction waits for the shop's turn until its first
    // statements that write (Lock::Late), which take it as they go out.
    bool turnPending = false;
    enum class Keys { NotAsked, Ready, Missing } keys = Keys::NotAsked; // the server's table of commit keys
};

namespace {

QHash<QString, std::shared_ptr<Slot>> &registry()
{
    static QHash<QString, std::shared_ptr<Slot>> opened;
    return opened;
}

QSqlError noDatabaseError()
{
    return QSqlError(QString(), Reason::noDatabase(), QSqlError::ConnectionError);
}

// Whether an error means that another workstation held what the statement
// needed, so that the same work may succeed a moment later.
bool isConflict(Dialect::Engine engine, const QSqlError &error)
{
    const QString code = error.nativeErrorCode();
    if (code.isEmpty())
        return false;
    if (engine == Dialect::Engine::Postgres) {
        // Serialization failure, deadlock, lock not available.
        return code == QLatin1String("40001") || code == QLatin1String("40P01") || code == DbTrouble::serverLockNotAvailable;
    }
    const int primary = DbTrouble::sqliteCode(error);
    return primary == DbTrouble::sqliteBusy || primary == DbTrouble::sqliteLocked;
}

// SQLite's SQLITE_FULL, the server's disk_full.
bool isDiskFull(Dialect::Engine engine, const QSqlError &error)
{
    if (engine == Dialect::Engine::Postgres)
        return error.nativeErrorCode() == QLatin1String("53100");
    return DbTrouble::sqliteCode(error) == DbTrouble::sqliteFull;
}

// The server's answer to a statement after one that failed in a transaction.
const QLatin1String inFailedTransaction("25P02");

bool isLostSession(Dialect::Engine engine, const QSqlError &error)
{
    return engine == Dialect::Engine::Postgres && error.isValid() && DbTrouble::connectionLost(error);
}

// Whether a statement writes rows: the program's writes begin so.
bool writesRows(const QString &sql)
{
    const QStringView text = QStringView(sql).trimmed();
    for (const QLatin1String word : {QLatin1String("insert"), QLatin1String("update"), QLatin1String("delete")}) {
        if (text.startsWith(word, Qt::CaseInsensitive)
            && (text.size() == word.size() || text.at(word.size()).isSpace()))
            return true;
    }
    return false;
}

// Whether a statement reads rows, as the program's reads begin.
bool readsRows(const QString &sql)
{
    const QStringView text = QStringView(sql).trimmed();
    for (const QLatin1String word : {QLatin1String("select"), QLatin1String("with"), QLatin1String("(")}) {
        if (text.startsWith(word, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// Whether the connection's commits leave a key to ask about when their
// answer is lost: on a server, and not for a reader's connection, which has
// no way to open a session again and ask.
bool keepsCommitKeys(const Slot &slot)
{
    return slot.engine == Dialect::Engine::Postgres && slot.opener;
}

// Whether a statement that writes, outside a transaction, is run in one of
// its own, so that its commit leaves a key.
bool standsAlone(const Slot &slot, const BoundSql &sql)
{
    return !slot.pinned && keepsCommitKeys(slot) && writesRows(sql.sql);
}

// Whether the server has its table of commit keys (made where missing);
// asked again next time when the session was lost meanwhile.
void askKeys(Slot &slot, Session &session)
{
    const bool ready = CommitKeys::prepare(session);
    if (ready || !session.isLost())
        slot.keys = ready ? Slot::Keys::Ready : Slot::Keys::Missing;
}

void noteFailure(Slot &slot, const QSqlError &error)
{
    slot.lastError = error;
    if (isConflict(slot.engine, error))
        ++slot.attempts.conflicts;
}

// Opens the database of `slot` again, in place of its lost session.
bool reopen(Slot &slot, QSqlError *error)
{
    // Lost once while a window opens: the rest of its reads wait no more.
    if (ReadWatch::gaveUp(slot.key)) {
        *error = lostError(slot.lastError.databaseText());
        return false;
    }
    if (!slot.opener) {
        *error = slot.current ? lostError(slot.lastError.databaseText()) : noDatabaseError();
        return false;
    }
    QSqlError why;
    std::unique_ptr<Session> fresh = slot.opener(Access::ReadWrite, &why);
    if (!fresh) {
        // Said as the lost connection it follows.
        *error = lostError(why.databaseText());
        ReadWatch::lost(slot.key);
        return false;
    }
    slot.current = std::move(fresh);
    return true;
}

// The session a statement goes to now: the open transaction's, else the
// current one, opened again first when it is found lost.
Session *sessionFor(Slot &slot, QSqlError *error)
{
    if (slot.closed) {
        *error = noDatabaseError();
        return nullptr;
    }
    if (slot.pinned)
        return slot.pinned.get();
    if (slot.current && slot.current->stillThere())
        return slot.current.get();
    if (!reopen(slot, error))
        return nullptr;
    return slot.current.get();
}

// Collects a statement's rows.
class Collect final : public RowSink
{
public:
    Collect(RowReader::Block &rows, QStringList &names)
        : m_writer(rows)
        , m_names(names)
    {
    }
    bool wantsNames() const override { return true; }
    void names(const QStringList &names) override { m_names = names; }
    void row(const RowReader::Cell *cells, int count) override { m_writer.add(cells, count); }

private:
    RowReader::BlockWriter m_writer;
    QStringList &m_names;
};

} // namespace

void FirstColumn::row(const RowReader::Cell *cells, int count)
{
    values.append(count > 0 ? cells[0].toVariant() : QVariant());
}

std::optional<QSqlRecord> FirstRow::record() const
{
    if (!values)
        return std::nullopt;
    QSqlRecord out;
    for (qsizetype c = 0; c < values->size(); ++c) {
        QSqlField field(columns.value(c), values->at(c).metaType());
        field.setValue(values->at(c));
        out.append(field);
    }
    return out;
}

void FirstRow::row(const RowReader::Cell *cells, int count)
{
    if (values)
        return;
    values.emplace();
    for (int c = 0; c < count; ++c)
        values->append(cells[c].toVariant());
}

// ---- Connection ----

Connection::Connection(std::shared_ptr<Slot> slot)
    : m_slot(std::move(slot))
{
}

bool Connection::isValid() const
{
    return m_slot && !m_slot->closed;
}

bool Connection::isOpen() const
{
    if (!isValid())
        return false;
    const Session *s = m_slot->pinned ? m_slot->pinned.get() : m_slot->current.get();
    return s && !s->isLost();
}

Dialect::Engine Connection::engine() const
{
    return m_slot ? m_slot->engine : Dialect::Engine::Sqlite;
}

QString Connection::databaseName() const
{
    return m_slot ? m_slot->name : QString();
}

QString Connection::location() const
{
    return m_slot ? m_slot->key : QString();
}

namespace {

// The names in the first column of a statement's rows.
class Names final : public RowSink
{
public:
    void row(const RowReader::Cell *cells, int count) override
    {
        if (count > 0)
            list << cells[0].toString();
    }
    QStringList list;
};

} // namespace

QStringList Connection::tables() const
{
    Session *s = session();
    Names names;
    if (s)
        execute(*this, s->tablesSql(), &names);
    return names.list;
}

QSqlRecord Connection::record(const QString &table) const
{
    Session *s = session();
    Names names;
    if (s)
        execute(*this, s->columnsSql(table), &names);
    return fieldRecord(names.list, {});
}

QSqlError Connection::lastError() const
{
    return m_slot ? m_slot->lastError : noDatabaseError();
}

Opener Connection::opener() const
{
    return m_slot ? m_slot->opener : Opener();
}

Stored Connection::stored(const QString &key, QSqlError *why, qint64 formerProcess) const
{
    QSqlError error = noDatabaseError();
    Stored stored = Stored::Unknown;
    if (isValid() && !m_slot->pinned) {
        if (Session *session = sessionFor(*m_slot, &error))
            stored = CommitKeys::ask(*session, key, &error, formerProcess);
        m_slot->lastError = stored == Stored::Unknown ? error : QSqlError();
    }
    if (why)
        *why = error;
    return stored;
}

bool Connection::lacksCommitKeys() const
{
    if (!isValid() || !keepsCommitKeys(*m_slot))
        return false;
    Slot &slot = *m_slot;
    if (slot.keys == Slot::Keys::NotAsked && !slot.pinned) {
        QSqlError error;
        if (Session *session = sessionFor(slot, &error))
            askKeys(slot, *session);
    }
    return slot.keys == Slot::Keys::Missing;
}

void Connection::interrupt() const
{
    if (m_slot && m_slot->current)
        m_slot->current->interrupt();
}

Connection Connection::registered(const QString &key)
{
    const auto found = registry().constFind(key);
    return found == registry().constEnd() ? Connection() : Connection(*found);
}

Connection Connection::add(const QString &key, std::unique_ptr<Session> session, Opener opener)
{
    close(key);
    auto slot = std::make_shared<Slot>();
    slot->key = key;
    slot->name = session->name();
    slot->engine = session->engine();
    slot->current = std::move(session);
    slot->opener = std::move(opener);
    registry().insert(key, slot);
    return Connection(slot);
}

Connection Connection::aside(std::unique_ptr<Session> session)
{
    if (!session)
        return Connection();
    auto slot = std::make_shared<Slot>();
    slot->key = session->where();
    slot->name = session->name();
    slot->engine = session->engine();
    slot->current = std::move(session);
    return Connection(slot);
}

Connection Connection::aside(std::unique_ptr<Session> session, Opener opener)
{
    Connection own = aside(std::move(session));
    if (own.m_slot)
        own.m_slot->opener = std::move(opener);
    return own;
}

Connection Connection::another(QSqlError *error) const
{
    if (!m_slot || !m_slot->opener)
        return Connection();
    QSqlError why;
    Connection other = aside(m_slot->opener(Access::ReadWrite, &why));
    if (error)
        *error = why;
    return other;
}

void Connection::close(const QString &key)
{
    const auto slot = registry().take(key);
    if (!slot)
        return;
    slot->closed = true;
    // A transaction still open keeps its session until it ends.
    slot->current.reset();
}

void Connection::closeAll()
{
    const auto keys = registry().keys();
    for (const QString &key : keys)
        close(key);
}

namespace {

// A read that failed, for the window that opens meanwhile.
void noteFailedRead(const Connection &db, const BoundSql &sql, const Outcome &out)
{
    if (!out.ok() && readsRows(sql.sql))
        ReadWatch::readFailed(db, out.error);
}

// A server refuses every statement after a failed one with "current
// transaction is aborted": the first failure is the reason.
void noteFirstFailure(Slot &slot, const BoundSql &sql, Outcome &out)
{
    if (!slot.pinned || out.ok())
        return;
    if (!slot.firstFailure.isValid()) {
        slot.firstFailure = out.error;
        slot.firstFailureWrote = writesRows(sql.sql);
    } else if (out.error.nativeErrorCode() == inFailedTransaction) {
        out.error = slot.firstFailure;
    }
}

} // namespace

Outcome execute(const Connection &db, const BoundSql &sql, RowSink *sink)
{
    Outcome out;
    if (!db.m_slot) {
        out.error = noDatabaseError();
        return out;
    }
    Slot &slot = *db.m_slot;
    if (standsAlone(slot, sql))
        return Transaction::alone(db, sql, sink);
    if (slot.pinned && slot.turnPending && writesRows(sql.sql)) {
        // Goes out with the turn.
        const QList<Outcome> outs = executeTogether(db, {sql}, {sink});
        if (!outs.isEmpty())
            return outs.constFirst();
        out.error = slot.lastError;
        return out;
    }
    Session *session = sessionFor(slot, &out.error);
    if (!session) {
        slot.lastError = out.error;
        noteFailedRead(db, sql, out);
        return out;
    }
    out = session->run(sql, sink);
    noteFirstFailure(slot, sql, out);
    // The connection's last error is its last statement's.
    slot.lastError = out.error;
    if (!out.ok())
        noteFailure(slot, out.error);
    if (slot.pinned && out.wrote)
        slot.wrote = true;
    if (session->isLost())
        ReadWatch::lost(slot.key);
    noteFailedRead(db, sql, out);
    return out;
}

QList<Outcome> executeTogether(const Connection &db, const QList<BoundSql> &statements, const QList<RowSink *> &sinks)
{
    QList<Outcome> out;
    if (!db.m_slot || !db.m_slot->pinned) {
        // Outside a transaction each is on its own.
        for (const BoundSql &sql : statements) {
            out << execute(db, sql, sinks.value(out.size()));
            if (!out.back().ok())
                break;
        }
        return out;
    }
    Slot &slot = *db.m_slot;
    // The shop's turn, still to be taken, goes out first with the first
    // statements that write: the other workstations wait for it from there
    // to the COMMIT only.
    const bool takesTurn = slot.turnPending && std::any_of(statements.cbegin(), statements.cend(), [](const BoundSql &sql) {
        return writesRows(sql.sql);
    });
    QList<BoundSql> batch = statements;
    QList<RowSink *> batchSinks = sinks;
    if (takesTurn) {
        batch.prepend(BoundSql{Dialect::of(slot.engine).turnSql(), {}});
        batchSinks.prepend(nullptr);
    }
    out = slot.pinned->runTogether(batch, batchSinks);
    if (takesTurn) {
        const Outcome turn = out.isEmpty() ? Outcome{lostError(QString()), 0, 0, false} : out.takeFirst();
        if (!turn.ok()) {
            // None of the statements ran; nothing of the transaction is kept.
            slot.lastError = turn.error;
            noteFailure(slot, turn.error);
            if (!slot.firstFailure.isValid()) {
                slot.firstFailure = turn.error;
                slot.firstFailureWrote = true;
            }
            if (slot.pinned->isLost())
                ReadWatch::lost(slot.key);
            return {};
        }
        slot.turnPending = false;
    }
    for (const Outcome &o : std::as_const(out))
        slot.wrote = slot.wrote || o.wrote;
    if (!out.isEmpty())
        noteFirstFailure(slot, statements.at(out.size() - 1), out.back());
    slot.lastError = out.isEmpty() ? QSqlError() : out.back().error;
    if (!out.isEmpty() && !out.back().ok()) {
        noteFailure(slot, out.back().error);
        noteFailedRead(db, statements.at(out.size() - 1), out.back());
    }
    if (slot.pinned->isLost())
        ReadWatch::lost(slot.key);
    return out;
}

Session *Connection::session() const
{
    if (!isValid())
        return nullptr;
    return m_slot->pinned ? m_slot->pinned.get() : m_slot->current.get();
}

// A query reads its rows at once, into one block.

Query::Query(Connection db)
    : m_db(std::move(db))
{
}

bool Query::exec(const BoundSql &sql)
{
    finish();
    m_active = false;
    Collect collect(m_rows, m_names);
    const Outcome out = execute(m_db, sql, &collect);
    m_error = out.error;
    m_changes = out.changes;
    m_lastKey = out.lastKey;
    m_active = out.ok();
    return m_active;
}

bool Query::prepare(const QString &sql)
{
    m_prepared = sql;
    m_values.clear();
    m_error = QSqlError();
    return m_db.isValid();
}

void Query::bindValue(int index, const QVariant &value)
{
    if (index >= m_values.size())
        m_values.resize(index + 1);
    m_values[index] = value;
}

bool Query::exec()
{
    const BoundSql sql{m_prepared, m_values};
    m_values.clear();
    return exec(sql);
}

void Query::finish()
{
    m_rows = {};
    m_names.clear();
    m_at = -1;
}

bool Query::next()
{
    if (!m_active || m_at >= m_rows.rows)
        return false;
    ++m_at;
    return m_at < m_rows.rows;
}

QVariant Query::value(int column) const
{
    return cellAt(column);
}

QVariant Query::cellAt(int column) const
{
    if (!isValid() || column < 0 || column >= m_rows.columns)
        return {};
    return m_rows.cell(m_at, column).toVariant();
}

bool Query::isNull(int column) const
{
    return !isValid() || column < 0 || column >= m_rows.columns
           || m_rows.cell(m_at, column).kind == RowReader::Cell::Kind::Null;
}

QVariant Query::value(const QString &name) const
{
    for (int c = 0; c < m_names.size(); ++c) {
        if (m_names.at(c).compare(name, Qt::CaseInsensitive) == 0)
            return cellAt(c);
    }
    return {};
}

QSqlRecord Query::record() const
{
    QVariantList values;
    if (isValid()) {
        for (int c = 0; c < m_names.size(); ++c)
            values << cellAt(c);
    }
    return fieldRecord(m_names, values);
}

// ---- statements ----

Result writeFailure(const Query &q)
{
    return writeFailure(q.connection(), q.lastError());
}


QString writeReason(Dialect::Engine engine, const QSqlError &error, const QString &otherwise)
{
    if (isConflict(engine, error))
        return Reason::busy();
    if (isLostSession(engine, error))
        return DbTrouble::reason(DbTrouble::Kind::ConnectionLost);
    if (engine == Dialect::Engine::Postgres && DbTrouble::pooledByTransaction(error))
        return DbTrouble::reason(DbTrouble::Kind::PoolerMode);
    if (isDiskFull(engine, error))
        return Reason::diskFull();
    return otherwise;
}

namespace {

// Why a COMMIT failed, or why its outcome is unknown.
Result commitFailure(Dialect::Engine engine, const QSqlError &error)
{
    return Result::failed(writeReason(engine, error, Reason::commitFailed()), DbTrouble::said(error));
}

} // namespace

Result writeFailure(const Connection &db, const QSqlError &error)
{
    return Result::failed(writeReason(db.engine(), error), DbTrouble::said(error));
}

Result run(const Connection &db, const BoundSql &sql)
{
    if (!db.isValid())
        return Result::failed(Reason::noDatabase());
    const Outcome out = execute(db, sql);
    if (out.ok())
        return Result::done();
    return writeFailure(db, out.error);
}

std::optional<QVariant> scalar(const Connection &db, const BoundSql &sql)
{
    FirstRow first;
    if (!execute(db, sql, &first).ok() || !first.values || first.values->isEmpty())
        return std::nullopt;
    return first.values->constFirst();
}

// ---- reads that failed ----

QString whyReadFailed(const Connection &db, const QString &statementError, const QString &openError)
{
    using DbTrouble::Kind;
    if (!db.isValid())
        return openError.isEmpty() ? Reason::noDatabase() : openError;
    if (db.engine() == Dialect::Engine::Postgres) {
        // A lost session says so; nothing is asked of a server that may not answer.
        if (!db.isOpen() || isLostSession(db.engine(), db.lastError())) {
            const QString said = statementError.isEmpty() ? DbTrouble::said(db.lastError()) : statementError;
            return Result::failed(DbTrouble::reason(Kind::ConnectionLost), said.simplified()).error;
        }
        if (DbTrouble::pooledByTransaction(db.lastError()))
            return Result::failed(DbTrouble::reason(Kind::PoolerMode), statementError.simplified()).error;
    }
    // A lock another counter held past the wait (the server's lock_timeout,
    // the file's busy time-out): said as the shop reads it, the database's
    // words after it.
    if (isConflict(db.engine(), db.lastError()))
        return Result::failed(DbTrouble::reason(Kind::Busy), statementError.simplified()).error;
    if (db.engine() == Dialect::Engine::Postgres)
        return Result::failed(QStringLiteral("数据库无法执行查询"), statementError.simplified()).error;
    // Whether the file still answers at all tells a damaged file from a
    // statement that failed on its own.
    const Outcome probe = execute(db, {QStringLiteral("select count(*) from sqlite_master"), {}});
    if (!probe.ok())
        return Result::failed(DbTrouble::reason(DbTrouble::ofFile(probe.error)), DbTrouble::said(probe.error)).error;
    return Result::failed(QStringLiteral("数据库无法执行查询"), statementError.simplified()).error;
}

QString readFailure(const Connection &db, const QString &statementError, const QString &openError)
{
    return Reason::readFailed() + QStringLiteral("：") + whyReadFailed(db, statementError, openError);
}

Result readFailed(const Connection &db)
{
    return Result::failed(readFailure(db, DbTrouble::said(db.lastError())));
}

QString readFailureToShow(const Connection &db, const QString &readError, const QString &openError)
{
    return db.isValid() ? readError : readFailure(db, {}, openError);
}

// ---- transactions ----

namespace {

std::function<void(const std::source_location &)> &lateWatcher()
{
    static std::function<void(const std::source_location &)> watcher;
    return watcher;
}

} // namespace

void Transaction::watchLate(std::function<void(const std::source_location &)> watcher)
{
    lateWatcher() = std::move(watcher);
}

Transaction::Transaction(Connection db, Lock lock, std::source_location where)
    : m_db(std::move(db))
{
    if (lock == Lock::Late && lateWatcher())
        lateWatcher()(where);
    if (!m_db.isValid()) {
        m_error = noDatabaseError();
        return;
    }
    Slot &slot = *m_db.m_slot;
    if (slot.pinned) {
        // One transaction at a time on a database.
        m_error = QSqlError(QString(), QStringLiteral("a transaction is already open"), QSqlError::TransactionError);
        return;
    }
    // A session found gone when the transaction begins, before anything was
    // written, is opened again once (sessionFor does it).
    if (!begin(lock) && isLostSession(slot.engine, m_error))
        begin(lock);
}

bool Transaction::begin(Lock lock)
{
    Slot &slot = *m_db.m_slot;
    Session *session = sessionFor(slot, &m_error);
    if (!session) {
        slot.lastError = m_error;
        return false;
    }
    // The session is the transaction's from here on, lost or not.
    m_session = slot.current;
    if (keepsCommitKeys(slot) && slot.keys == Slot::Keys::NotAsked)
        askKeys(slot, *m_session);
    // Its steps go out together.
    QList<BoundSql> steps;
    const Dialect &dialect = Dialect::of(slot.engine);
    const bool late = lock == Lock::Late && !dialect.turnSql().isEmpty();
    const bool turnNow = lock == Lock::Immediate || (lock == Lock::Late && !late);
    for (const QString &step : dialect.beginSql(turnNow))
        steps << BoundSql{step, {}};
    const QList<Outcome> outs = m_session->runTogether(steps);
    Outcome out = outs.isEmpty() ? Outcome() : outs.constLast();
    if (outs.size() > 1 && !out.ok() && !m_session->isLost())
        m_session->run({QStringLiteral("ROLLBACK"), {}});
    if (!out.ok()) {
        m_error = out.error;
        noteFailure(slot, m_error);
        m_session.reset();
        return false;
    }
    slot.pinned = m_session;
    slot.wrote = false;
    slot.turnPending = late;
    slot.firstFailure = QSqlError();
    m_active = true;
    m_error = QSqlError();
    return true;
}

void Transaction::end()
{
    m_active = false;
    if (m_db.m_slot && m_db.m_slot->pinned == m_session) {
        m_db.m_slot->pinned.reset();
        m_db.m_slot->turnPending = false;
    }
    m_session.reset();
}

Result Transaction::failure() const
{
    if (!m_db.isValid())
        return Result::failed(Reason::noDatabase());
    return Result::failed(writeReason(m_db.engine(), m_error, Reason::noTransaction()), DbTrouble::said(m_error));
}

Transaction::~Transaction()
{
    rollback();
}

void Transaction::rollback()
{
    if (!m_active)
        return;
    if (!m_session->isLost())
        m_session->run({QStringLiteral("ROLLBACK"), {}});
    end();
}

Result Transaction::commit()
{
    if (!m_active)
        return Result::failed(Reason::noTransaction(), DbTrouble::said(m_error));
    const Dialect::Engine engine = m_db.engine();
    // A statement of it failed, and the save went on all the same: nothing
    // of it is kept, and that failure is the reason.
    if (const QSqlError first = m_db.m_slot->firstFailure; first.isValid()) {
        const bool wrote = m_db.m_slot->firstFailureWrote;
        rollback();
        m_db.m_slot->lastError = first;
        if (wrote)
            return writeFailure(m_db, first);
        return Result::failed(readFailure(m_db, DbTrouble::said(first)));
    }
    // What it wrote went out without the shop's turn (a write not known as
    // one when it was sent): kept, it could undo another workstation's save.
    if (m_db.m_slot->turnPending && m_db.m_slot->wrote) {
        rollback();
        return Result::failed(Reason::commitFailed(), QStringLiteral("写入时没有取得各工作站保存的先后次序，已撤销"));
    }
    const Ending ending = finish();
    switch (ending.stored) {
    case Stored::Yes: return Result::done();
    case Stored::No: return commitFailure(engine, ending.error);
    case Stored::Unknown: break;
    }
    Result failure = Result::failed(ending.reason);
    failure.error += QStringLiteral("；这次操作是否已经生效无法查明");
    return Result::unknownOutcome(failure, ending.taken);
}

Transaction::Ending Transaction::finish()
{
    Slot &slot = *m_db.m_slot;
    // The key goes in last, so that it is written once everything else was.
    // Both go out together: one round trip, the shop-wide turn given back at once.
    const QString key = slot.wrote && slot.keys == Slot::Keys::Ready ? CommitKeys::make() : QString();
    QList<BoundSql> steps;
    if (!key.isEmpty())
        steps << CommitKeys::written(key);
    steps << BoundSql{QStringLiteral("COMMIT"), {}};
    const QList<Outcome> outs = m_session->runTogether(steps);
    const Outcome out = outs.isEmpty() ? Outcome() : outs.constLast();
    // The COMMIT went out unless the key was refused first; with the session
    // lost on the way, it may have.
    const bool commitSent = outs.size() == steps.size() || m_session->isLost();
    if (out.ok()) {
        end();
        ++slot.attempts.commits;
        return {Stored::Yes, {}, false, {}};
    }
    noteFailure(slot, out.error);
    const bool lost = m_session->isLost();
    const qint64 serverProcess = m_session->serverProcess();
    // SQLite keeps a transaction whose commit waited in vain; it is rolled back.
    if (!lost)
        m_session->run({QStringLiteral("ROLLBACK"), {}});
    end();
    // A COMMIT that never went out stored nothing.
    if (!lost || !commitSent)
        return {Stored::No, out.error, false, {}};

    // It went out, and its answer was lost: found out on a new session by
    // its key. Without one (no table of keys) nothing can tell, and it stays
    // unknown: never taken for not stored.
    QElapsedTimer asking;
    asking.start();
    QSqlError askError;
    const Stored stored = key.isEmpty() ? Stored::Unknown : m_db.stored(key, &askError, serverProcess);
    if (stored == Stored::Yes) {
        ++slot.attempts.commits;
        return {Stored::Yes, {}, false, {}};
    }
    if (stored == Stored::No) {
        slot.lastError = out.error;
        return {Stored::No, out.error, false, {}};
    }
    QString reason = commitFailure(slot.engine, out.error).error;
    // The asking took its own time on top of the wait for the answer: said,
    // so that the waits the reason names are the whole wait.
    if (!key.isEmpty())
        reason += Result::failed(QStringLiteral("，再连接服务器查问了 %1 秒也没有查明")
                                     .arg(qMax<qint64>(1, (asking.elapsed() + 500) / 1000)),
                                 DbTrouble::said(askError))
                      .error;
    const bool taken = UnsureCommits::keep({m_db.location(), key, reason});
    if (taken)
        ++slot.attempts.commits;
    slot.lastError = out.error;
    return {Stored::Unknown, out.error, taken, reason};
}

Outcome Transaction::alone(const Connection &db, const BoundSql &sql, RowSink *sink)
{
    Outcome out;
    Transaction transaction(db);
    if (!transaction.isActive()) {
        out.error = transaction.m_error;
        return out;
    }
    out = execute(db, sql, sink);
    if (!out.ok())
        return out;
    const Ending ending = transaction.finish();
    if (ending.stored == Stored::No || (ending.stored == Stored::Unknown && !ending.taken))
        out.error = ending.error;
    return out;
}

// ---- retries ----

Attempt attempt(const Connection &db)
{
    return db.m_slot ? db.m_slot->attempts : Attempt();
}

bool conflictedSince(const Connection &db, const Attempt &since)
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
