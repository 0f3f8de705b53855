#include "shared/data/sessions/serversession.h"

#include "shared/data/sessions/boundvalue.h"
#include "shared/data/files/folders.h"
#include "shared/data/sessions/serverwait.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QLocale>
#include <QMutex>
#include <QScopeGuard>
#include <QScopedValueRollback>

#include <libpq-fe.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

namespace Db {

namespace {

// The server's type numbers (pg_type.oid) read as something else than text.
enum : Oid {
    boolType = 16,
    byteaType = 17,
    int8Type = 20,
    int2Type = 21,
    int4Type = 23,
    float4Type = 700,
    float8Type = 701,
    numericType = 1700,
};

enum class Read { Integer, Truth, Real, Bytes, Text };

Read readAs(Oid type)
{
    switch (type) {
    case int8Type:
    case int2Type:
    case int4Type: return Read::Integer;
    case boolType: return Read::Truth;
    case float4Type:
    case float8Type:
    case numericType: return Read::Real;
    case byteaType: return Read::Bytes;
    default: return Read::Text; // dates and times too: the server writes them as ISO texts
    }
}

// A statement's values as libpq takes them: texts the server reads for each
// parameter's type, no value as null.
struct Parameters
{
    explicit Parameters(const QVariantList &given)
        : list(given)
        , bound(size_t(list.size()))
        , values(size_t(list.size()), nullptr)
        , lengths(size_t(list.size()), 0)
        , formats(size_t(list.size()), 0)
    {
        for (size_t i = 0; i < bound.size(); ++i) {
            BoundValue &v = bound[i];
            v = BoundValue::of(list.at(qsizetype(i)));
            switch (v.kind) {
            case BoundValue::Kind::Null: continue;
            case BoundValue::Kind::Integer: v.bytes = QByteArray::number(v.integer); break;
            case BoundValue::Kind::Real: v.bytes = QByteArray::number(v.real, 'g', QLocale::FloatingPointShortest); break;
            case BoundValue::Kind::Text:
                // A text is handed over up to its first NUL: one holding a NUL
                // would be stored cut short.
                if (v.bytes.contains('\0'))
                    nulAt = int(i) + 1;
                break;
            }
            values[i] = v.bytes.constData();
            lengths[i] = int(v.bytes.size());
        }
    }
    int count() const { return int(bound.size()); }
    // Why the values cannot go to the server; invalid when they can.
    QSqlError refusal() const
    {
        for (size_t i = 0; i < bound.size(); ++i) {
            if (const QSqlError refused = refusedValue(list.at(qsizetype(i)), int(i) + 1); refused.isValid())
                return refused;
        }
        if (nulAt > 0)
            return QSqlError(QString(), QStringLiteral("value %1 holds a NUL character, which the server cannot store").arg(nulAt),
                             QSqlError::StatementError, QStringLiteral("22021"));
        return {};
    }

    QVariantList list;
    std::vector<BoundValue> bound;
    std::vector<const char *> values;
    std::vector<int> lengths;
    std::vector<int> formats; // every value as text
    int nulAt = 0;            // the first value holding a NUL character, from 1
};

// One cell of a result as the program reads stored values.
class CellReader
{
public:
    explicit CellReader(const PGresult *result)
        : m_result(result)
    {
        for (int c = 0; c < PQnfields(result); ++c)
            m_read << readAs(PQftype(result, c));
        m_bytes.resize(m_read.size());
    }

    int columns() const { return int(m_read.size()); }

    RowReader::Cell cell(int row, int column)
    {
        using Kind = RowReader::Cell::Kind;
        RowReader::Cell cell;
        if (PQgetisnull(m_result, row, column))
            return cell;
        const char *text = PQgetvalue(m_result, row, column);
        switch (m_read.at(column)) {
        case Read::Integer:
            cell.kind = Kind::Integer;
            cell.integer = std::strtoll(text, nullptr, 10);
            break;
        case Read::Truth:
            cell.kind = Kind::Integer;
            cell.integer = text[0] == 't' ? 1 : 0;
            break;
        case Read::Real:
            // In the C locale, whatever the machine's.
            cell.kind = Kind::Real;
            cell.real = QByteArrayView(text, PQgetlength(m_result, row, column)).toDouble();
            break;
        case Read::Bytes: {
            size_t size = 0;
            unsigned char *bytes = PQunescapeBytea(reinterpret_cast<const unsigned char *>(text), &size);
            QByteArray &kept = m_bytes[column];
            kept = bytes ? QByteArray(reinterpret_cast<const char *>(bytes), qsizetype(size)) : QByteArray();
            PQfreemem(bytes);
            cell.kind = Kind::Blob;
            cell.bytes = kept;
            break;
        }
        case Read::Text:
            cell.kind = Kind::Text;
            cell.bytes = QByteArrayView(text, PQgetlength(m_result, row, column));
            break;
        }
        return cell;
    }

private:
    const PGresult *m_result;
    QList<Read> m_read;
    QList<QByteArray> m_bytes; // each column's last bytes, unescaped
};

QString said(const char *text)
{
    return QString::fromUtf8(text).simplified();
}

} // namespace

QString ServerSession::firstMessage(const char *text)
{
    // A message goes on in the lines indented after it.
    const QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'));
    QStringList first;
    for (const QString &line : lines) {
        if (!first.isEmpty() && !line.startsWith(QLatin1Char('\t')) && !line.startsWith(QLatin1Char(' ')))
            break;
        first << line;
    }
    return first.join(QLatin1Char(' ')).simplified();
}

namespace {

// Whether the server refused a prepared statement for the state it was
// prepared in: a table it reads changed since ("cached plan must not change
// result type"), or the statement is no longer there (a pooler's other
// session, a DISCARD).
bool refusedForItsPreparedState(const PGresult *result)
{
    const char *state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    return state && (std::strcmp(state, "0A000") == 0 || std::strcmp(state, "26000") == 0);
}

// Whether a statement of the command `tag` ("INSERT 0 1", "SELECT 3") changes rows or tables.
bool changesWhatIsStored(const char *tag)
{
    static const char *const writes[] = {"INSERT", "UPDATE", "DELETE", "MERGE", "COPY",
                                         "CREATE", "ALTER",  "DROP",   "TRUNCATE"};
    for (const char *w : writes) {
        if (std::strncmp(tag, w, std::strlen(w)) == 0)
            return true;
    }
    return false;
}

} // namespace

QString numbered(const QString &sql)
{
    QString out;
    out.reserve(sql.size() + 16);
    QChar quote; // inside '…' or "…" while set; a doubled quote closes and opens again
    int n = 0;
    for (const QChar c : sql) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('?')) {
            out += QLatin1Char('$') + QString::number(++n);
            continue;
        }
        out += c;
    }
    return out;
}

namespace {

// The server's side of the session, set by the session itself so that no
// server needs configuring: a workstation that holds a lock too long makes
// the others give up and retry; the server ends a session whose counter
// vanished (its keepalives or what it sends left unanswered), and one left
// idle inside a transaction, so that the shop-wide write lock of a save cut
// off in the middle comes free for the other counters. Set with statements
// once connected rather than as startup options, which a connection pooler
// may refuse or drop: a session pooler passes statements on as they are.
// Each value as the server reads it back, in the setting's own unit.
const QList<std::pair<QString, QString>> &serverSettings()
{
    static const QList<std::pair<QString, QString>> settings = {
        {QStringLiteral("lock_timeout"), QString::number(ServerSession::lockWaitSeconds * 1000)},
        {QStringLiteral("client_min_messages"), QStringLiteral("warning")},
        {QStringLiteral("datestyle"), QStringLiteral("ISO, YMD")},
        {QStringLiteral("idle_in_transaction_session_timeout"), QString::number(ServerSession::idleInTransactionSeconds * 1000)},
        {QStringLiteral("tcp_keepalives_idle"), QStringLiteral("5")},
        {QStringLiteral("tcp_keepalives_interval"), QStringLiteral("2")},
        {QStringLiteral("tcp_keepalives_count"), QString::number((ServerSession::deadPathSeconds - 5) / 2)},
        {QStringLiteral("tcp_user_timeout"), QString::number(ServerSession::deadPathSeconds * 1000)},
    };
    return settings;
}

// The TCP settings act, and read back, only on a session over TCP.
bool actsOverTcpOnly(const QString &name)
{
    return name.startsWith(QLatin1String("tcp_"));
}

// What the first session found not to hold, said once.
QMutex unheldLock;
QStringList unheldFound;
bool unheldSaid = false;

} // namespace

QStringList ServerSession::unheldSettings(const QHash<QString, QString> &readBack, bool overTcp)
{
    QStringList unheld;
    for (const auto &[name, value] : serverSettings()) {
        if (!overTcp && actsOverTcpOnly(name))
            continue;
        if (readBack.value(name) != value)
            unheld << name;
    }
    return unheld;
}

QString ServerSession::takeUnheldNote()
{
    const QMutexLocker locked(&unheldLock);
    if (unheldFound.isEmpty() || std::exchange(unheldSaid, true))
        return {};
    return QStringLiteral("数据库服务器没有接受本工作站的会话设置（%1），"
                          "可能是服务器前面的连接池没有传过去：断线的工作站可能更久地占用数据，保存可能等得更久。"
                          "请按说明书“A connection pooler”一节检查连接池的设置。")
        .arg(unheldFound.join(QStringLiteral("、")));
}

QString ServerSession::conninfo(const ServerAddress &address)
{
    QStringList parts = {address.conninfo(),
                         QStringLiteral("connect_timeout=%1").arg(connectSeconds),
                         QStringLiteral("application_name=Cl_HY"),
                         QStringLiteral("client_encoding=UTF8"),
                         // A dead path shows as data left unacknowledged, or, while a
                         // statement runs long, as keepalives left unanswered.
                         QStringLiteral("keepalives=1"),
                         QStringLiteral("keepalives_idle=5"),
                         QStringLiteral("keepalives_interval=2"),
                         QStringLiteral("keepalives_count=%1").arg(deadPathSeconds / 2),
                         QStringLiteral("tcp_user_timeout=%1").arg(deadPathSeconds * 1000)};
    // The password is never in the address: libpq takes it from this
    // machine's password file when there is one, else from ~/.pgpass.
    const QString passwords = passwordFile();
    if (QFileInfo::exists(passwords))
        parts << QStringLiteral("passfile=") + ServerAddress::quotedValue(passwords);
    return parts.join(QLatin1Char(' '));
}

QString ServerSession::passwordFile()
{
    return DataFolder::file(QStringLiteral("clcrm/pgpass"));
}

namespace {

// The password file libpq reads: this machine's when there is one, else
// the one PGPASSFILE names, else the user's ~/.pgpass.
QString passwordFileInUse()
{
    const QString own = ServerSession::passwordFile();
    if (QFileInfo::exists(own))
        return own;
    const QString named = qEnvironmentVariable("PGPASSFILE");
    return named.isEmpty() ? QDir::home().filePath(QStringLiteral(".pgpass")) : named;
}

// libpq skips a password file that others may read, and says so only on
// its error stream: what a failed login says it as well, with the mode.
QString ignoredPasswordFile()
{
    const QString file = passwordFileInUse();
    struct stat st{};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & 077) == 0)
        return {};
    return QStringLiteral("password file \"%1\" has group or world access (mode %2); permissions should be u=rw (0600) or less")
        .arg(QDir::toNativeSeparators(file))
        .arg(uint(st.st_mode & 07777), 4, 8, QLatin1Char('0'));
}

} // namespace

namespace {

// Connects without holding the thread: libpq's own time-out for it holds
// for a blocking connect only, so the same time is kept here.
PGconn *connected(const QByteArray &conninfo, int seconds, bool *timedOut)
{
    PGconn *connection = PQconnectStart(conninfo.constData());
    if (!connection || PQstatus(connection) == CONNECTION_BAD)
        return connection;
    const QDeadlineTimer deadline(seconds * 1000);
    PostgresPollingStatusType polled = PGRES_POLLING_WRITING;
    while (polled != PGRES_POLLING_OK && polled != PGRES_POLLING_FAILED) {
        const qint64 left = deadline.remainingTime();
        if (left <= 0 || !ServerWait::until(PQsocket(connection), polled == PGRES_POLLING_WRITING, int(left))) {
            PQfinish(connection);
            *timedOut = true;
            return nullptr;
        }
        polled = PQconnectPoll(connection);
    }
    return connection;
}

} // namespace

std::unique_ptr<ServerSession> ServerSession::open(const ServerAddress &address, QSqlError *error)
{
    bool timedOut = false;
    PGconn *connection = connected(conninfo(address).toUtf8(), connectSeconds, &timedOut);
    // Statements are sent without waiting for the socket, and their answers waited for by ServerWait.
    if (!connection || PQstatus(connection) != CONNECTION_OK || PQsetnonblocking(connection, 1) != 0) {
        // A connection that took too long is said in libpq's words for it.
        QString text = connection ? said(PQerrorMessage(connection))
                       : timedOut ? QStringLiteral("timeout expired")
                                  : QStringLiteral("out of memory");
        if (text.contains(QLatin1String("no password supplied"))) {
            if (const QString ignored = ignoredPasswordFile(); !ignored.isEmpty())
                text += QLatin1Char(' ') + ignored;
        }
        if (error)
            *error = QSqlError(QString(), text, QSqlError::ConnectionError);
        PQfinish(connection);
        return nullptr;
    }
    std::unique_ptr<ServerSession> session(new ServerSession(connection, address.text(), address.database));
    if (!session->holdSettings(error))
        return nullptr;
    return session;
}

bool ServerSession::holdSettings(QSqlError *error)
{
    // One round trip: the settings the server knows (an older one lacks
    // some), then what they read back as.
    QStringList values;
    QStringList names;
    for (const auto &[name, value] : serverSettings()) {
        values << QStringLiteral("('%1', '%2')").arg(name, value);
        names << QStringLiteral("'%1'").arg(name);
    }
    const QString sql = QStringLiteral("select set_config(v.name, v.value, false) from (values %1) as v(name, value)"
                                       " where v.name in (select lower(name) from pg_settings);"
                                       " select lower(name), setting from pg_settings where lower(name) in (%2)"
                                       " union all select 'over tcp', (inet_server_addr() is not null)::text")
                            .arg(values.join(QStringLiteral(", ")), names.join(QStringLiteral(", ")));
    // Waited for as any statement is, so that a window goes on painting.
    PGresult *result = answer(PQsendQuery(m_connection, sql.toUtf8().constData()));
    if (PQstatus(m_connection) != CONNECTION_OK) {
        if (error)
            *error = QSqlError(QString(), firstMessage(PQerrorMessage(m_connection)), QSqlError::ConnectionError);
        PQclear(result);
        return false;
    }
    QHash<QString, QString> readBack;
    if (PQresultStatus(result) == PGRES_TUPLES_OK) {
        for (int r = 0; r < PQntuples(result); ++r)
            readBack.insert(QString::fromUtf8(PQgetvalue(result, r, 0)), QString::fromUtf8(PQgetvalue(result, r, 1)));
    }
    PQclear(result);
    const QStringList unheld = unheldSettings(readBack, readBack.value(QStringLiteral("over tcp")) == QLatin1String("true"));
    if (!unheld.isEmpty()) {
        qWarning("server session: settings that did not hold: %s", qPrintable(unheld.join(QStringLiteral(", "))));
        const QMutexLocker locked(&unheldLock);
        if (unheldFound.isEmpty())
            unheldFound = unheld;
    }
    return true;
}

ServerSession::ServerSession(pg_conn *connection, QString where, QString name)
    : m_connection(connection)
    , m_where(std::move(where))
    , m_name(std::move(name))
    , m_socket(PQsocket(connection))
    , m_cancel(PQgetCancel(connection), PQfreeCancel)
    , m_serverProcess(PQbackendPID(connection))
{
}

ServerSession::~ServerSession()
{
    m_socket = -1;
    PQfinish(m_connection);
}

QSqlError ServerSession::lose(const QString &text)
{
    if (!m_lost) {
        m_lost = true;
        m_lostText = text.isEmpty() ? QStringLiteral("server closed the connection") : text;
    }
    return lostError(m_lostText);
}

Outcome ServerSession::run(const BoundSql &sql, RowSink *sink)
{
    Outcome out;
    if (m_lost) {
        out.error = lostError(m_lostText);
        return out;
    }
    if (m_inFlight) {
        // Only what the event loop runs while this session waits could come
        // here, and that waits its turn (ServerWait::afterWaits): never a
        // second statement into the one in flight.
        out.error = QSqlError(QString(), QStringLiteral("another statement on this connection is waiting for the server's answer"),
                              QSqlError::StatementError);
        return out;
    }
    const QScopedValueRollback<bool> inFlight(m_inFlight, true);
    const Parameters parameters(sql.values);
    if (out.error = parameters.refusal(); out.error.isValid())
        return out;
    // The parameters' types are the server's to infer from the statement.
    bool wasPrepared = false;
    const auto send = [&] {
        PGresult *result = nullptr;
        const std::optional<QByteArray> name = prepared(sql.sql, parameters.count(), &result);
        wasPrepared = name && !name->isEmpty();
        if (wasPrepared)
            result = answer(PQsendQueryPrepared(m_connection, name->constData(), parameters.count(), parameters.values.data(),
                                                parameters.lengths.data(), parameters.formats.data(), 0));
        else if (name)
            result = answer(PQsendQueryParams(m_connection, numbered(sql.sql).toUtf8().constData(), parameters.count(), nullptr,
                                              parameters.values.data(), parameters.lengths.data(), parameters.formats.data(), 0));
        return result;
    };
    PGresult *result = send();
    if (wasPrepared && refusedForItsPreparedState(result) && PQstatus(m_connection) == CONNECTION_OK) {
        // Prepared again next time; at once when no transaction is open,
        // since the statement did nothing.
        m_prepared.remove(sql.sql);
        if (PQtransactionStatus(m_connection) == PQTRANS_IDLE) {
            PQclear(result);
            result = send();
        }
    }
    return outcomeOf(result, sink);
}

Outcome ServerSession::outcomeOf(PGresult *result, RowSink *sink)
{
    Outcome out;
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        const bool lost = PQstatus(m_connection) != CONNECTION_OK;
        const auto say = lost ? &ServerSession::firstMessage : &said;
        QString text = say(result ? PQresultErrorMessage(result) : PQerrorMessage(m_connection));
        if (text.isEmpty())
            text = say(PQerrorMessage(m_connection));
        const char *state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
        PQclear(result);
        if (lost) {
            out.error = lose(text);
            return out;
        }
        out.error = QSqlError(QString(), text, QSqlError::StatementError, state ? QString::fromLatin1(state) : QString());
        return out;
    }
    if (status == PGRES_TUPLES_OK && sink) {
        CellReader reader(result);
        const int columns = reader.columns();
        if (sink->wantsNames()) {
            QStringList names;
            for (int c = 0; c < columns; ++c)
                names << QString::fromUtf8(PQfname(result, c));
            sink->names(names);
        }
        QList<RowReader::Cell> cells(columns);
        const int rows = PQntuples(result);
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c)
                cells[c] = reader.cell(r, c);
            sink->row(cells.constData(), columns);
        }
    }
    if (status == PGRES_COMMAND_OK)
        out.changes = std::strtoll(PQcmdTuples(result), nullptr, 10);
    out.wrote = changesWhatIsStored(PQcmdStatus(result));
    PQclear(result);
    return out;
}

bool ServerSession::kept(const QString &sql, int parameters)
{
    // A statement with values runs again and again (a sale's lines, a
    // list's pages), and so does a read without any (the first page of a
    // list every record of which is in scope): parsed and planned once a
    // session. One that reads every column is not kept, since a column
    // another counter's newer program adds would change what it gives.
    const bool reads = sql.startsWith(QLatin1String("select "), Qt::CaseInsensitive);
    return (parameters > 0 || reads) && !sql.contains(QLatin1String("select *"));
}

std::optional<QByteArray> ServerSession::prepared(const QString &sql, int parameters, pg_result **failed)
{
    if (!kept(sql, parameters))
        return QByteArray();
    if (const auto found = m_prepared.constFind(sql); found != m_prepared.constEnd())
        return *found;
    if (m_prepared.size() >= preparedKept) {
        PQclear(answer(PQsendQuery(m_connection, "DEALLOCATE ALL")));
        m_prepared.clear();
    }
    const QByteArray name = "clhy_" + QByteArray::number(++m_preparedMade);
    PGresult *made = answer(PQsendPrepare(m_connection, name.constData(), numbered(sql).toUtf8().constData(), parameters, nullptr));
    if (PQresultStatus(made) != PGRES_COMMAND_OK) {
        // The statement's own failure, as running it would have said.
        *failed = made;
        return std::nullopt;
    }
    PQclear(made);
    m_prepared.insert(sql, name);
    return name;
}

QList<Outcome> ServerSession::runTogether(const QList<BoundSql> &statements, const QList<RowSink *> &sinks)
{
    // One at a time when there is nothing to gain, or something to say first.
    std::vector<Parameters> parameters;
    parameters.reserve(size_t(statements.size()));
    for (const BoundSql &sql : statements) {
        parameters.emplace_back(sql.values);
        if (parameters.back().refusal().isValid())
            return Session::runTogether(statements, sinks);
    }
    // Inside a transaction, or beginning one: outside, the pipeline would
    // make them one transaction of their own.
    const bool inTransaction = PQtransactionStatus(m_connection) == PQTRANS_INTRANS
                               || statements.value(0).sql.compare(QLatin1String("BEGIN"), Qt::CaseInsensitive) == 0;
    if (statements.size() < 2 || m_lost || m_inFlight || !inTransaction || PQpipelineStatus(m_connection) != PQ_PIPELINE_OFF
        || !PQenterPipelineMode(m_connection))
        return Session::runTogether(statements, sinks);
    const QScopedValueRollback<bool> inFlight(m_inFlight, true);
    // Sent together, each prepared one by its name, one to be kept prepared
    // first in the same exchange; then one wait for every answer. The server
    // runs them in order; after one fails it runs none.
    bool sent = true;
    QList<bool> preparing(statements.size(), false);
    QStringList madeNow;
    for (qsizetype i = 0; sent && i < statements.size(); ++i) {
        const Parameters &p = parameters[size_t(i)];
        const QString &text = statements.at(i).sql;
        auto name = m_prepared.constFind(text);
        if (name == m_prepared.constEnd() && kept(text, p.count()) && m_prepared.size() < preparedKept) {
            const QByteArray made = "clhy_" + QByteArray::number(++m_preparedMade);
            sent = PQsendPrepare(m_connection, made.constData(), numbered(text).toUtf8().constData(), p.count(), nullptr);
            preparing[i] = true;
            madeNow << text;
            name = m_prepared.insert(text, made);
        }
        sent = sent
               && (name != m_prepared.constEnd()
                       ? PQsendQueryPrepared(m_connection, name->constData(), p.count(), p.values.data(), p.lengths.data(),
                                             p.formats.data(), 0)
                       : PQsendQueryParams(m_connection, numbered(text).toUtf8().constData(), p.count(), nullptr,
                                           p.values.data(), p.lengths.data(), p.formats.data(), 0));
    }
    // Kept only once the server made them.
    const auto madeOrForgotten = qScopeGuard([&] {
        for (const QString &text : std::as_const(madeNow))
            m_prepared.remove(text);
    });
    awaitAnswer();
    sent = sent && PQpipelineSync(m_connection) && flushed();
    ++m_roundTrips;
    if (!sent) {
        // Nothing to wait for on a connection that could not take them.
        Outcome failed;
        failed.error = lose(firstMessage(PQerrorMessage(m_connection)));
        return {failed};
    }
    QList<Outcome> out;
    bool stopped = false;
    for (qsizetype i = 0; i < statements.size() && !stopped; ++i) {
        PGresult *result = waited() ? PQgetResult(m_connection) : nullptr;
        if (preparing[i] && PQresultStatus(result) == PGRES_COMMAND_OK) {
            // Its preparation's answer, then the end of it, then its own.
            PQclear(result);
            madeNow.removeOne(statements.at(i).sql);
            result = waited() ? PQgetResult(m_connection) : nullptr;
            PQclear(result);
            result = waited() ? PQgetResult(m_connection) : nullptr;
        }
        if (PQresultStatus(result) == PGRES_PIPELINE_ABORTED || !result) {
            PQclear(result);
            break;
        }
        if (refusedForItsPreparedState(result))
            m_prepared.remove(statements.at(i).sql);
        out << outcomeOf(result, sinks.value(i));
        // Each statement's results end with none.
        stopped = !out.back().ok() || !waited();
        while (!stopped && (result = PQgetResult(m_connection)) != nullptr)
            PQclear(result);
    }
    // The rest, up to the end of the pipeline.
    while (!m_lost && PQstatus(m_connection) == CONNECTION_OK && waited()) {
        PGresult *result = PQgetResult(m_connection);
        const bool synced = PQresultStatus(result) == PGRES_PIPELINE_SYNC;
        PQclear(result);
        if (synced)
            break;
    }
    if (PQstatus(m_connection) != CONNECTION_OK || !PQexitPipelineMode(m_connection)) {
        const QSqlError lost = lose(firstMessage(PQerrorMessage(m_connection)));
        if (out.isEmpty() || out.back().ok()) {
            out << Outcome();
            out.back().error = lost;
        }
    } else if (out.isEmpty() || (out.back().ok() && out.size() < statements.size())) {
        out << Outcome();
        out.back().error = QSqlError(QString(), said(PQerrorMessage(m_connection)), QSqlError::StatementError);
    }
    return out;
}

namespace {

// The thread asks whether the server still works on a statement: that
// check waits a connection's time, and is not checked itself.
thread_local bool checking = false;

// Keeps the state of a backend, the first column of the check's one row.
class BackendState final : public RowSink
{
public:
    void row(const RowReader::Cell *cells, int count) override
    {
        if (count > 0)
            state = cells[0].toString();
    }
    QString state;
};

} // namespace

int ServerSession::answerLimitMs()
{
    // A test waits less; nothing but a long statement waits longer.
    if (ServerWait::longStatements() && !checking)
        return 1000 * longAnswerSeconds;
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("CLHY_SERVER_ANSWER_SECONDS", &ok);
    const int limit = 1000 * (ok && seconds >= 1 && seconds <= answerSeconds ? seconds : answerSeconds);
    return checking ? std::min(limit, 1000 * connectSeconds) : limit;
}

bool ServerSession::stillWorkedOn()
{
    if (checking || m_interrupted || !ServerWait::stoppable())
        return false;
    const auto address = ServerAddress::parse(m_where);
    if (!address)
        return false;
    const QScopedValueRollback<bool> check(checking, true);
    // Through the same path: one that passes nothing any more fails the
    // connection within its time-out.
    QSqlError error;
    const std::unique_ptr<ServerSession> other = open(*address, &error);
    if (!other)
        return false;
    BackendState backend;
    const Outcome asked = other->run({QStringLiteral("select state from pg_catalog.pg_stat_activity where pid = ?"),
                                      {qint64(PQbackendPID(m_connection))}},
                                     &backend);
    return asked.ok() && backend.state == QLatin1String("active") && !m_interrupted;
}

bool ServerSession::socketReady(bool write)
{
    for (;;) {
        const qint64 left = m_answerBy.remainingTime();
        if (left > 0 && ServerWait::until(m_socket.load(), write, int(left)))
            return true;
        // Work that can be stopped waits while the server works on it.
        if (!stillWorkedOn())
            break;
        awaitAnswer();
    }
    // The server keeps the connection and never answers (its processes
    // stopped, a pooler or tunnel whose far end died): the keepalives and
    // the time-out for unacknowledged data never act, the near end being
    // alive. The connection counts as lost; closed here, libpq sees it end
    // and waits for nothing more.
    lose(QStringLiteral("服务器 %1 秒没有回应").arg(answerLimitMs() / 1000));
    if (const int fd = m_socket.load(); fd >= 0)
        ::shutdown(fd, SHUT_RDWR);
    return false;
}

void ServerSession::awaitAnswer()
{
    m_answerBy = QDeadlineTimer(answerLimitMs());
}

bool ServerSession::flushed()
{
    int flushed = 0;
    while ((flushed = PQflush(m_connection)) == 1) {
        if (!socketReady(true))
            return false;
        if (!PQconsumeInput(m_connection))
            return false;
    }
    return flushed == 0;
}

bool ServerSession::waited()
{
    while (PQisBusy(m_connection)) {
        if (!socketReady(false) || !PQconsumeInput(m_connection))
            return false;
    }
    return true;
}

PGresult *ServerSession::answer(int sent)
{
    // What libpq's blocking calls do, with the waits on the socket left to
    // ServerWait so that a window thread goes on painting meanwhile. A dead
    // path ends the wait as it ended libpq's: the socket fails; a server
    // that never answers ends it after answerSeconds.
    if (sent) {
        ++m_roundTrips;
        awaitAnswer();
        if (flushed())
            waited();
    }
    // The first failure, else the last result, as PQexec() gives them.
    PGresult *kept = nullptr;
    while (PGresult *result = PQgetResult(m_connection)) {
        const ExecStatusType status = PQresultStatus(kept);
        if (kept && status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
            PQclear(result);
            continue;
        }
        PQclear(kept);
        kept = result;
    }
    return kept;
}

bool ServerSession::stillThere()
{
    if (m_lost)
        return false;
    // Idle, the server sends nothing unless it ends the session (a restart,
    // a shutdown): whatever waits to be read is read now.
    // Its goodbye comes first, then the end of the connection: read until
    // nothing more waits.
    for (int reads = 0; reads < 8; ++reads) {
        pollfd p{m_socket.load(), POLLIN, 0};
        if (p.fd < 0 || ::poll(&p, 1, 0) <= 0)
            break;
        if (!PQconsumeInput(m_connection) || PQstatus(m_connection) != CONNECTION_OK) {
            lose(firstMessage(PQerrorMessage(m_connection)));
            return false;
        }
        PQisBusy(m_connection); // takes what was read: notices, parameters
        while (PGnotify *n = PQnotifies(m_connection))
            PQfreemem(n);
    }
    return PQstatus(m_connection) == CONNECTION_OK;
}

void ServerSession::interrupt()
{
    m_interrupted = true;
    // The server is asked to end the statement, so that it does not work on
    // for nobody; on a thread of its own, since the request waits for the
    // server (and for ever on a dead path).
    if (const std::shared_ptr<PGcancel> cancel = m_cancel) {
        std::thread([cancel] {
            char said[256];
            PQcancel(cancel.get(), said, sizeof said);
        }).detach();
    }
    // The statement waiting on the socket sees it closed and returns; the
    // socket itself is libpq's to close.
    const int fd = m_socket.load();
    if (fd >= 0)
        ::shutdown(fd, SHUT_RDWR);
}

BoundSql ServerSession::tablesSql() const
{
    // The catalog itself: information_schema's views take far longer. The
    // commit keys are the sessions' own, no table of the data.
    return {QStringLiteral("select c.relname from pg_catalog.pg_class c join pg_catalog.pg_namespace n on n.oid = c.relnamespace"
                           " where c.relkind in ('r', 'p') and n.nspname = current_schema()"
                           " and c.relname <> 'commitkeys'"),
            {}};
}

BoundSql ServerSession::columnsSql(const QString &table) const
{
    return {QStringLiteral("select a.attname from pg_catalog.pg_attribute a"
                           " join pg_catalog.pg_class c on c.oid = a.attrelid"
                           " join pg_catalog.pg_namespace n on n.oid = c.relnamespace"
                           " where n.nspname = current_schema() and c.relname = ? and a.attnum > 0 and not a.attisdropped"
                           " order by a.attnum"),
            {table.toLower()}};
}

} // namespace Db
