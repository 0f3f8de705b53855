#pragma once

#include "shared/data/sessions/boundsql.h"
#include "shared/data/saves/commitkeys.h"
#include "shared/data/sessions/dialect.h"
#include "shared/data/saves/result.h"
#include "shared/data/sessions/session.h"

#include <QSqlError>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <source_location>

// The program's connections to its databases: one session per database,
// through which every statement on it goes.
//
// A Connection names a database the program opened; each statement goes to
// that database's session at the moment it runs. Between transactions, a
// session found lost (a server that restarted or went away) is opened again
// before the statement, so the next action after an outage works. A
// transaction keeps the session it began on: once that is lost, every
// statement of the transaction and its commit fail, and nothing of it is
// stored; no new session is opened for the database while it is open.
//
// On a server, a transaction that wrote also writes a key of its own (see
// CommitKeys); a statement that writes outside a transaction runs in one of
// its own for that. When the answer to its COMMIT is lost, whether it was
// stored is found out at once on a new session: stored, it is done; not
// stored, it failed; if the server cannot tell yet, the outcome is unknown
// (see UnsureCommits).
namespace Db {

struct Slot;

// Opens another session with the same database, read-only where the
// engine allows it (a file); null, with the reason, when it cannot.
enum class Access { ReadWrite, ReadOnly };
using Opener = std::function<std::unique_ptr<Session>(Access access, QSqlError *error)>;

class Connection
{
public:
    Connection() = default;

    // Whether it names a database that was opened and not closed since.
    bool isValid() const;
    // Whether its session still stands, as far as is known without asking.
    bool isOpen() const;
    Dialect::Engine engine() const;
    // The file's absolute path, or the server's database name.
    QString databaseName() const;
    // Where it is: the file's absolute path, or the server's address.
    QString location() const;
    // The tables that hold the data (not the commit keys), and a table's
    // columns (as names without values).
    QStringList tables() const;
    QSqlRecord record(const QString &table) const;
    // What the last statement or the last attempt to open again that failed said.
    QSqlError lastError() const;
    // How to open a session of its own with the same database (a reader on
    // another thread); any thread may call it.
    Opener opener() const;
    // Whether the transaction that wrote the commit key `key` is stored,
    // asked on a sound session (opened again when lost; never inside a
    // transaction), once the server's process `formerProcess` (the lost
    // session's, when known) has ended; see CommitKeys::ask().
    Stored stored(const QString &key, QSqlError *why = nullptr, qint64 formerProcess = 0) const;
    // On a server: whether it has no table of commit keys, which its role
    // may not make, so that a commit whose answer is lost cannot be found out.
    bool lacksCommitKeys() const;

    bool operator==(const Connection &other) const { return m_slot == other.m_slot; }

    // The connection registered under `key` (a file's absolute path, a
    // server's address); invalid when none is.
    static Connection registered(const QString &key);
    // Registers `session` under `key`; `opener` opens the database again
    // when the session is lost.
    static Connection add(const QString &key, std::unique_ptr<Session> session, Opener opener);
    // A connection of its own for `session`, registered nowhere and never
    // opened again: a reader on another thread.
    static Connection aside(std::unique_ptr<Session> session);
    // The same, opened again with `opener` when the session is lost between
    // transactions; its commits leave a key to ask about (see CommitKeys).
    static Connection aside(std::unique_ptr<Session> session, Opener opener);
    // A session of its own with the same database, registered nowhere (what
    // another workstation does, to a test); invalid, with the reason in
    // `error`, when it cannot be opened.
    Connection another(QSqlError *error = nullptr) const;

    // From any thread: ends the statement running on it now (a server's
    // session is lost then).
    void interrupt() const;

private:
    explicit Connection(std::shared_ptr<Slot> slot);
    // Closes the connection registered under `key`; handles to it become
    // invalid. Db::close() and Db::closeAll() are the way to it.
    static void close(const QString &key);
    static void closeAll();
    // The session a statement would go to now, without opening one again;
    // null when there is none.
    Session *session() const;
    std::shared_ptr<Slot> m_slot;

    friend class Transaction;
    friend Outcome execute(const Connection &db, const BoundSql &sql, RowSink *sink);
    friend QList<Outcome> executeTogether(const Connection &db, const QList<BoundSql> &statements,
                                          const QList<RowSink *> &sinks);
    friend struct Attempt attempt(const Connection &db);
    friend void close(const QString &path);
    friend void closeAll();
};

// Runs one statement on the connection's session; its rows go to `sink`.
Outcome execute(const Connection &db, const BoundSql &sql, RowSink *sink = nullptr);

// Runs `statements` in order on the connection's session, up to the first
// that fails: the outcomes of those run, that one last. Inside a
// transaction on a server they go out together, one round trip for all.
// The rows of each go to the sink at its place in `sinks`, when there is one.
QList<Outcome> executeTogether(const Connection &db, const QList<BoundSql> &statements,
                               const QList<RowSink *> &sinks = {});

// Keeps the first column of every row of a statement's rows.
class FirstColumn final : public RowSink
{
public:
    void row(const RowReader::Cell *cells, int count) override;
    QVariantList values;
};

// Keeps the first row of a statement's rows, as values; the columns' names
// too when asked, for record().
class FirstRow final : public RowSink
{
public:
    enum Names { WithoutNames, WithNames };
    explicit FirstRow(Names names = WithoutNames)
        : m_names(names == WithNames)
    {
    }
    bool wantsNames() const override { return m_names; }
    void names(const QStringList &names) override { columns = names; }
    void row(const RowReader::Cell *cells, int count) override;
    // The row by its columns' names; nothing without a row.
    std::optional<QSqlRecord> record() const;
    // Nothing until a row came.
    std::optional<QVariantList> values;
    QStringList columns;

private:
    bool m_names = false;
};

// A statement's rows, every one read at once, then stepped through.
class Query
{
public:
    Query() = default;
    explicit Query(Connection db);

    // Runs `sql` with its values; false, with the reason in lastError(), when it fails.
    bool exec(const BoundSql &sql);
    bool exec(const QString &sql) { return exec(BoundSql{sql, {}}); }
    // The same statement run again with other values: prepare once, bind, exec().
    bool prepare(const QString &sql);
    void addBindValue(const QVariant &value) { m_values.append(value); }
    void bindValue(int index, const QVariant &value);
    bool exec();

    bool next();
    bool isActive() const { return m_active; }
    bool isValid() const { return m_active && m_at >= 0 && m_at < m_rows.rows; }
    QVariant value(int column) const;
    QVariant value(const QString &name) const;
    // Whether the current row holds no value in `column`.
    bool isNull(int column) const;
    // The current row's names and values; the names alone before the first row.
    QSqlRecord record() const;
    QSqlError lastError() const { return m_error; }
    // Rows the last statement wrote.
    int numRowsAffected() const { return int(m_changes); }
    // A file's key of the row the last statement inserted.
    QVariant lastInsertId() const { return m_lastKey; }
    int size() const { return m_rows.rows; }
    void finish();
    const Connection &connection() const { return m_db; }

private:
    QVariant cellAt(int column) const;

    Connection m_db;
    QString m_prepared;
    QVariantList m_values;
    RowReader::Block m_rows;
    QStringList m_names;
    int m_at = -1;
    bool m_active = false;
    QSqlError m_error;
    qint64 m_changes = 0;
    qint64 m_lastKey = 0;
};

// Runs a statement that returns no rows; on failure the reason says why.
Result run(const Connection &db, const BoundSql &sql);
// The failure of a write run by exec(): another workstation in the way, a
// server that went away, or the database refusing it; what the database
// said in brackets, once.
Result writeFailure(const Query &q);
Result writeFailure(const Connection &db, const QSqlError &error);
// The reason alone: another workstation in the way, a server that went
// away, or `otherwise`.
QString writeReason(Dialect::Engine engine, const QSqlError &error, const QString &otherwise = Reason::writeFailed());
// Runs an insert; its result carries the new row's key.
Result insert(const Connection &db, const BoundSql &sql);
// Runs an insert in a transaction of its own, sent with a check under the
// shop's turn: `check` reads (such as the names a name reads as) and
// `allowed` decides from its rows, so that no other workstation can undo
// what it found before the insert. Its result carries the new row's key, or
// `allowed`'s failure (nothing is then kept).
using Allowed = std::function<Result(const QList<QVariantList> &rows)>;
Result insertChecked(const Connection &db, const BoundSql &check, const Allowed &allowed, const BoundSql &sql);
// The same insert sent with others (executeTogether): as it tells the new
// row's key, which insertedKey() then reads from its outcome and first row.
BoundSql insertTellingKey(const Connection &db, const BoundSql &sql);
qint64 insertedKey(const Outcome &outcome, const FirstRow &row);
// The first column of the first row, or nothing.
std::optional<QVariant> scalar(const Connection &db, const BoundSql &sql);

// Why a read on `db` failed: a database that could not be opened
// (`openError`, from Db::inUse), a connection or file that no longer
// answers, or else the statement's own error `statementError`.
QString whyReadFailed(const Connection &db, const QString &statementError = {}, const QString &openError = {});
// The same after "读取数据失败：", as a window shows it.
QString readFailure(const Connection &db, const QString &statementError = {}, const QString &openError = {});
// A read that a save needs failed on `db`: readFailure() of its last
// error, so that a lost connection is named as the cause.
Result readFailed(const Connection &db);
// What a window says when a read failed with `readError` (a readFailure()
// given by the read): that, unless Db::inUse could not open the database at
// all; then why not (`openError`).
QString readFailureToShow(const Connection &db, const QString &readError, const QString &openError);

// How a transaction takes its lock. A transaction that reads before it writes
// (a save that checks a row, then changes it) takes the write lock at its
// start, so that two workstations never both hold a read lock and then find
// each other in the way of their writes. On a server these transactions wait
// for one another, as SQLite's writers do.
//
// Late: on a server the transaction takes the turn itself, with its first
// statements that write (the turn goes out first in their exchange), so that
// the reads before them do not hold the other workstations. A save sends all
// its writes in that one exchange, with the checks of what its reads found,
// which can have changed by then; the turn is then held for that exchange
// and the COMMIT. A transaction that wrote without the turn (a write not known
// as one) commits nothing. A file takes the lock at the start all the same.
enum class Lock { Deferred, Immediate, Late };

// Begins a transaction and rolls it back unless commit() succeeded. A
// session found lost before the transaction begins is opened again, once.
class Transaction
{
public:
    explicit Transaction(Connection db, Lock lock = Lock::Deferred,
                         std::source_location where = std::source_location::current());
    // Tells `watcher` where each transaction begun with Lock::Late is made in
    // the source: the tests find every save that takes the turn so; none by
    // default (an empty function).
    static void watchLate(std::function<void(const std::source_location &)> watcher);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    bool isActive() const { return m_active; }
    // Why it could not begin: another workstation in the way, a server that
    // went away, else "无法开始事务"; what the database said in brackets.
    Result failure() const;
    Result commit();
    // Ends it without keeping anything.
    void rollback();

private:
    // How the commit ended: stored, not stored (`error` says why), or
    // unknown (`error` why its answer was lost; `taken` by UnsureCommits).
    struct Ending
    {
        Stored stored = Stored::No;
        QSqlError error;
        bool taken = false;
        QString reason; // unknown: why, and how long the asking took
    };
    bool begin(Lock lock);
    Ending finish();
    void end();
    // A statement that writes, outside a transaction, run in one of its own.
    static Outcome alone(const Connection &db, const BoundSql &sql, RowSink *sink);
    friend Outcome execute(const Connection &db, const BoundSql &sql, RowSink *sink);

    Connection m_db;
    std::shared_ptr<Session> m_session;
    bool m_active = false;
    QSqlError m_error;
};

// Whether a statement on `db` failed since `since` because another
// workstation held what it needed (a lock, a conflicting write, a deadlock),
// with no commit after it. See retried().
struct Attempt
{
    quint64 conflicts = 0;
    quint64 commits = 0;
};
Attempt attempt(const Connection &db);
bool conflictedSince(const Connection &db, const Attempt &since);
void pauseBeforeRetry(int attempt);
constexpr int saveAttempts = 3;

// Runs a save (one transaction) again, a few times with a short pause, while
// it fails only because another workstation held what it needed. A save that
// committed is never run twice. The last outcome is returned as it is.
template <typename Save>
auto retried(const Connection &db, Save save) -> decltype(save())
{
    for (int n = 1;; ++n) {
        const Attempt before = attempt(db);
        auto outcome = save();
        if (n >= saveAttempts || !conflictedSince(db, before))
            return outcome;
        pauseBeforeRetry(n);
    }
}

} // namespace Db
