#pragma once

#include "shared/data/sessions/boundsql.h"
#include "shared/data/sessions/dialect.h"
#include "shared/data/sessions/rowcells.h"

#include <QSqlError>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// One session with a database, opened and owned by the program: a SQLite
// file through SQLite's own library, or a PostgreSQL server through libpq.
// Every statement the program runs goes through one, with one set of rules
// for binding values (BoundValue) and for reading them (RowReader::Cell).
// A session is used by one thread at a time; interrupt() may come from any.
namespace Db {

// Receives the rows of a statement while it runs.
class RowSink
{
public:
    virtual ~RowSink() = default;
    // Whether names() is to be called, once, before the first row.
    virtual bool wantsNames() const { return false; }
    // The statement's column names as the database names them, without
    // quotes or a table before a dot.
    virtual void names(const QStringList &) {}
    // One row; its cells are valid during the call only.
    virtual void row(const RowReader::Cell *cells, int count) = 0;
};

// What a statement did.
struct Outcome
{
    QSqlError error; // valid when the statement failed
    qint64 changes = 0; // rows it wrote
    qint64 lastKey = 0; // a file's key of the row it inserted
    bool wrote = false; // it is a statement that changes what is stored (rows or tables)

    bool ok() const { return !error.isValid(); }
};

class Session
{
public:
    virtual ~Session() = default;

    virtual Dialect::Engine engine() const = 0;
    // The file (absolute path) or the server address it is a session with.
    virtual QString where() const = 0;
    // The file (absolute path) or the server's database name.
    virtual QString name() const = 0;

    // Runs one statement with its values; its rows go to `sink`, when given.
    virtual Outcome run(const BoundSql &sql, RowSink *sink = nullptr) = 0;
    // Runs `statements` in order, sent together where the engine can (one
    // round trip to a server for all), up to the first that fails: the
    // outcomes of those run, that one last. The rows of each go to the sink
    // at its place in `sinks`, when there is one.
    virtual QList<Outcome> runTogether(const QList<BoundSql> &statements, const QList<RowSink *> &sinks = {});
    // Round trips to the server so far; none for a file.
    virtual quint64 roundTrips() const { return 0; }
    // The server's process that serves this session, known still after the
    // session is lost; 0 for a file.
    virtual qint64 serverProcess() const { return 0; }

    // Whether the session is gone: the server ended it or the network path
    // to it failed. A lost session never comes back; every statement on it
    // fails at once.
    virtual bool isLost() const = 0;
    // Between statements: whether the session still stands, found out
    // without waiting (a server that restarted has said goodbye meanwhile).
    virtual bool stillThere() = 0;
    // From any thread: ends the statement running now, at once. A server
    // session is lost then.
    virtual void interrupt() = 0;
    // Before its first statement: from then on a statement ends as
    // interrupt() ends it as soon as `stopped` says so, asked now and then as
    // it runs; so does one that begins just after a stop, which interrupt()
    // does not reach on a file. Nothing to do where interrupt() ends the
    // session itself (a server's).
    virtual void endWhen(std::function<bool()> stopped) { (void)stopped; }

    // The statements that name the tables, and a table's columns, as the
    // database names them: a row each, the name first.
    virtual BoundSql tablesSql() const = 0;
    virtual BoundSql columnsSql(const QString &table) const = 0;
};

// A session that passes everything to another it owns: the base of one that
// does something on the way (stops the statements of work that was stopped,
// watches what a counter sends).
class PassingSession : public Session
{
public:
    explicit PassingSession(std::unique_ptr<Session> inner)
        : m_inner(std::move(inner))
    {
    }
    Dialect::Engine engine() const override { return m_inner->engine(); }
    QString where() const override { return m_inner->where(); }
    QString name() const override { return m_inner->name(); }
    Outcome run(const BoundSql &sql, RowSink *sink = nullptr) override { return m_inner->run(sql, sink); }
    QList<Outcome> runTogether(const QList<BoundSql> &statements, const QList<RowSink *> &sinks = {}) override
    {
        return m_inner->runTogether(statements, sinks);
    }
    quint64 roundTrips() const override { return m_inner->roundTrips(); }
    bool isLost() const override { return m_inner->isLost(); }
    bool stillThere() override { return m_inner->stillThere(); }
    void interrupt() override { m_inner->interrupt(); }
    void endWhen(std::function<bool()> stopped) override { m_inner->endWhen(std::move(stopped)); }
    BoundSql tablesSql() const override { return m_inner->tablesSql(); }
    BoundSql columnsSql(const QString &table) const override { return m_inner->columnsSql(table); }

private:
    std::unique_ptr<Session> m_inner;
};

// The error of a statement on a session that is lost: what was said when it
// was lost, marked as a lost connection.
QSqlError lostError(const QString &text);

// Why a value cannot go into a statement on either engine (bytes that are no
// UTF-8 text); invalid when it can. `position` counts from 1.
QSqlError refusedValue(const QVariant &value, int position);

} // namespace Db
