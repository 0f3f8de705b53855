#pragma once

#include "shared/data/sessions/serveraddress.h"
#include "shared/data/sessions/session.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QHash>

#include <atomic>
#include <memory>
#include <optional>

struct pg_conn;
struct pg_cancel;
struct pg_result;

namespace Db {

// A session with a PostgreSQL server through libpq. A statement is bound and
// run in one round trip and its rows come in one result, waited for through
// ServerWait (a window thread keeps painting); one with values is
// parsed and planned once a session (a prepared statement), since a
// counter runs the same statements again and again.
//
// No read or save waits on a dead network path longer than the time-outs
// set here: the connection is given up when what was sent stays
// unacknowledged, or the server's machine stops answering keepalives, for
// `deadPathSeconds`; a connection is given up after `connectSeconds`. A
// server that keeps the connection but never answers is given up after
// `answerSeconds` whatever the network does, so that with the new connection
// that finds out what became of a commit nothing waits longer than
// `longestWaitSeconds`. The server gives up its side alike, and ends a
// session left idle inside a transaction for `idleInTransactionSeconds`. A
// statement waits for a lock `lockWaitSeconds` at most.
//
// A statement the server refuses for its prepared state (a table changed
// under it, a prepared statement gone) is prepared again: run once more at
// once outside a transaction; inside one, the transaction fails and its next
// try prepares it again.
class ServerSession final : public Session
{
public:
    static constexpr int connectSeconds = 5;
    static constexpr int deadPathSeconds = 15;
    static constexpr int idleInTransactionSeconds = 30;
    static constexpr int lockWaitSeconds = 5;
    static constexpr int longestWaitSeconds = 30;
    static constexpr int answerSeconds = longestWaitSeconds - connectSeconds;
    // The wait for the answer to a long statement (ServerWait::LongStatements).
    static constexpr int longAnswerSeconds = 30 * 60;
    // The wait for an answer in milliseconds: answerSeconds, or fewer seconds
    // (at least 1) named by the environment variable
    // CLHY_SERVER_ANSWER_SECONDS, which tests set; longAnswerSeconds for
    // long statements.
    static int answerLimitMs();

    // Connects; null, with libpq's error in `error`, when it cannot.
    static std::unique_ptr<ServerSession> open(const ServerAddress &address, QSqlError *error);
    ~ServerSession() override;

    // libpq's connection string for `address` with this program's time-outs
    // and password file: for the program's sessions and for pg_dump alike.
    // The server's side of the session is set once connected.
    static QString conninfo(const ServerAddress &address);
    // Which of the server's settings of a session did not hold, from what
    // they read back as (setting's name → value in its own unit); the TCP
    // ones count on a session over TCP only.
    static QStringList unheldSettings(const QHash<QString, QString> &readBack, bool overTcp);
    // What to tell the operator, once, when a session's settings did not
    // hold (a connection pooler that does not pass them on); empty
    // otherwise and after the first time.
    static QString takeUnheldNote();
    // This machine's password file for servers (the format of ~/.pgpass),
    // used when it exists, else libpq's own ~/.pgpass.
    static QString passwordFile();
    // What libpq said of a connection that failed, its first message only,
    // on one line: libpq gathers the messages of one request, so that a
    // connection that timed out and was then found closed says both ("could
    // not receive data from server: Connection timed out", "invalid
    // socket"); the first is the reason.
    static QString firstMessage(const char *text);

    Dialect::Engine engine() const override { return Dialect::Engine::Postgres; }
    QString where() const override { return m_where; }
    QString name() const override { return m_name; }
    Outcome run(const BoundSql &sql, RowSink *sink = nullptr) override;
    // Inside a transaction, in libpq's pipeline: one round trip for all.
    QList<Outcome> runTogether(const QList<BoundSql> &statements, const QList<RowSink *> &sinks = {}) override;
    quint64 roundTrips() const override { return m_roundTrips; }
    qint64 serverProcess() const override { return m_serverProcess; }
    bool isLost() const override { return m_lost; }
    bool stillThere() override;
    void interrupt() override;
    BoundSql tablesSql() const override;
    BoundSql columnsSql(const QString &table) const override;

private:
    ServerSession(pg_conn *connection, QString where, QString name);
    // Sets the server's side of a new session and reads it back, noting what
    // did not hold; false, with the error, when the connection failed.
    bool holdSettings(QSqlError *error);
    QSqlError lose(const QString &text);
    // The answer to what a PQsend…() call (its return value `sent`) sent:
    // the first failure, else the last result; null when nothing was sent.
    pg_result *answer(int sent);
    // From now on the answer is waited for answerLimitMs() at most.
    void awaitAnswer();
    // Past the limit, for a statement that can be stopped
    // (ServerWait::Stoppable): whether the server still works on it, asked
    // on a connection of its own within a connection's time.
    bool stillWorkedOn();
    // Until the socket is ready to read (or write); false, the connection
    // lost, when the server did not answer in time.
    bool socketReady(bool write);
    // What was sent, out to the server; false when the connection failed.
    bool flushed();
    // Until the next result is in; false when the connection failed.
    bool waited();
    // A statement's result (cleared here) as its outcome; its rows to `sink`.
    Outcome outcomeOf(pg_result *result, RowSink *sink);
    // The name the statement is prepared under in this session, prepared
    // now when it is not yet; empty for a statement run without; nothing
    // when it cannot be prepared, with the failure in `failed`.
    // Whether the statement is kept prepared (prepared()).
    static bool kept(const QString &sql, int parameters);
    std::optional<QByteArray> prepared(const QString &sql, int parameters, pg_result **failed);

    static constexpr int preparedKept = 128;

    pg_conn *m_connection;
    QString m_where;
    QString m_name;
    std::atomic<int> m_socket;
    std::atomic<bool> m_interrupted{false};
    // What a cancel request of this session needs, for any thread.
    std::shared_ptr<pg_cancel> m_cancel;
    qint64 m_serverProcess; // read at the start: libpq forgets it once lost
    bool m_lost = false;
    bool m_inFlight = false; // a statement waits for its answer
    QDeadlineTimer m_answerBy; // when the awaited answer is given up
    quint64 m_roundTrips = 0;
    QString m_lostText;
    QHash<QString, QByteArray> m_prepared; // statement as the program writes it → name
    quint64 m_preparedMade = 0;
};

// `sql` with its '?' placeholders written as the server's $1, $2, …; a '?'
// inside quotes is left as it is.
QString numbered(const QString &sql);

} // namespace Db
