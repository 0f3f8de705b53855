// Several counters saving consumptions at once on one server, beside one
// counter alone: saves per second, the time of each save (median and 99th
// percentile), its round trips to the server, how long a save holds the
// shop-wide turn for saves, and the saves that had to begin again. Each counter is a process of its own (this
// program started again), saving the benchmark's consumption of 10 lines to
// members of its own, on this machine and through a path that adds a delay
// each way as a shop's network does.

#include "counterround.h"
#include "delayedpath.h"
#include "saleentries.h"
#include "servershop.h"
#include "suite.h"

#include "support/passingsession.h"

#include "mainschema.h"

#include "shared/data/state/appstate.h"
#include "shared/data/sessions/database.h"
#include "shared/data/sessions/serveraddress.h"
#include "shared/data/sessions/serversession.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>

using namespace Bench;

namespace {

// A server session that notes how long each transaction held the writers'
// turn, from the moment the server gave it (its own clock, read by the
// statement that takes it: the server runs on this machine) to the answer to
// the COMMIT or ROLLBACK that gives it back, the server's run of the writes
// included; and how many transactions it began.
class TimedSession final : public PassingSession
{
public:
    TimedSession(std::unique_ptr<Db::Session> inner, QList<double> &held)
        : PassingSession(std::move(inner))
        , m_held(held)
    {
    }
    Db::Outcome run(const BoundSql &sql, Db::RowSink *sink) override
    {
        return runTogether({sql}, {sink}).value(0);
    }
    QList<Db::Outcome> runTogether(const QList<BoundSql> &statements, const QList<Db::RowSink *> &sinks) override
    {
        QList<BoundSql> sent = statements;
        QList<Db::RowSink *> sentSinks = sinks;
        sentSinks.resize(statements.size());
        ServerClock given;
        for (qsizetype i = 0; i < sent.size(); ++i) {
            if (sent.at(i).sql.startsWith(QLatin1String("BEGIN")))
                ++m_begun;
            if (takesTurn(sent.at(i))) {
                sent[i].sql += QStringLiteral(", extract(epoch from clock_timestamp())");
                sentSinks[i] = &given;
            }
        }
        const QList<Db::Outcome> outs = PassingSession::runTogether(sent, sentSinks);
        if (given.seconds)
            m_turnGiven = given.seconds;
        for (qsizetype i = 0; i < outs.size() && m_turnGiven; ++i) {
            if (endsTransaction(statements.at(i))) {
                m_held << (now() - *m_turnGiven) * 1000;
                m_turnGiven.reset();
            }
        }
        return outs;
    }
    // Transactions begun so far.
    quint64 begun() const { return m_begun; }

private:
    // The server's clock as the statement that took the turn read it.
    class ServerClock final : public Db::RowSink
    {
    public:
        void row(const RowReader::Cell *cells, int count) override
        {
            if (count > 1)
                seconds = cells[1].toVariant().toDouble();
        }
        std::optional<double> seconds;
    };
    static bool takesTurn(const BoundSql &sql) { return sql.sql.contains(QLatin1String("pg_advisory_xact_lock")); }
    static bool endsTransaction(const BoundSql &sql)
    {
        return sql.sql == QLatin1String("COMMIT") || sql.sql == QLatin1String("ROLLBACK");
    }
    // This machine's clock, as the server's, in seconds.
    static double now()
    {
        return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    }

    QList<double> &m_held;
    std::optional<double> m_turnGiven;
    quint64 m_begun = 0;
};

} // namespace

namespace CounterProbe {

int run(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const auto address = args.size() == 6 ? ServerAddress::parse(args.at(2)) : std::nullopt;
    if (!address)
        return 2;
    const int saves = args.at(3).toInt();
    const int index = args.at(4).toInt();
    const int counters = args.at(5).toInt();
    MainSchema::install();

    QList<double> held;
    QSqlError error;
    std::unique_ptr<Db::Session> session = Db::ServerSession::open(*address, &error);
    if (!session) {
        std::fprintf(stderr, "counter %d: %s\n", index, qPrintable(error.text()));
        return 1;
    }
    const ServerAddress at = *address;
    auto timed = std::make_unique<TimedSession>(std::move(session), held);
    const TimedSession *counted = timed.get();
    Db::Connection db = Db::Connection::add(
        address->text(), std::move(timed),
        [at](Db::Access, QSqlError *why) -> std::unique_ptr<Db::Session> { return Db::ServerSession::open(at, why); });
    appState().ConnectionString = address->text();
    const QList<SaleEntries::Member> members = SaleEntries::sampleMembers(db, counters * saves + counters);
    const QStringList products = SaleEntries::productNames(db, 200);
    if (members.size() < counters * saves || products.isEmpty())
        return 1;

    std::printf("ready\n");
    std::fflush(stdout);
    char go[8];
    if (!std::fgets(go, sizeof go, stdin))
        return 1;
    int failed = 0;
    int redone = 0;
    QList<double> saveMs;
    QList<quint64> trips;
    for (int k = 0; k < saves; ++k) {
        const SaleEntries::Member &m = members.at(index + k * counters);
        const SaleEntry e = SaleEntries::tenLines(m, products, index * saves + k);
        QElapsedTimer clock;
        clock.start();
        const quint64 tripsBefore = counted->roundTrips();
        const quint64 begunBefore = counted->begun();
        const SaleSaved saved = SaleRecord::save(db, e, QStringLiteral("李娜"), QDateTime::currentDateTime());
        saveMs << clock.nsecsElapsed() / 1e6;
        trips << counted->roundTrips() - tripsBefore;
        if (counted->begun() - begunBefore > 1)
            ++redone;
        if (saved.outcome != SaleSaved::Outcome::Saved)
            ++failed;
    }
    for (const double ms : std::as_const(saveMs))
        std::printf("save %.3f\n", ms);
    for (const double ms : std::as_const(held))
        std::printf("held %.3f\n", ms);
    for (const quint64 n : std::as_const(trips))
        std::printf("trips %llu\n", static_cast<unsigned long long>(n));
    std::printf("failed %d\n", failed);
    std::printf("redone %d\n", redone);
    std::fflush(stdout);
    Db::closeAll();
    return 0;
}

} // namespace CounterProbe

namespace Sections {

void counters(Suite &suite)
{
    const bool durable = ServerShop::durable(Db::inUse());
    Table table(QStringLiteral("Several counters saving at once"),
                {QStringLiteral("server"), QStringLiteral("counters"), QStringLiteral("path"), QStringLiteral("saves"),
                 QStringLiteral("saves per second"), QStringLiteral("save, median"), QStringLiteral("save, 99th percentile"),
                 QStringLiteral("round trips a save"), QStringLiteral("turn held, median"),
                 QStringLiteral("turn held, 99th percentile"), QStringLiteral("redone"), QStringLiteral("failed"),
                 QStringLiteral("target")},
                QStringLiteral("Each counter a process of its own on this machine, saving the consumption of 10 lines to "
                               "members of its own without a pause, all started together; saves per second over the time "
                               "from the start to the last save. Milliseconds. *Server*: with its durable defaults, "
                               "waiting for the disk at each commit as a shop's server does (durable), or not (fsync "
                               "off), as read from the server. *Path*: straight to the server, or through the benchmark's "
                               "own forwarder that holds what passes 3 ms each way (a round trip of 6 ms, about a shop's "
                               "Wi-Fi and more). *Round trips a save*: the median of the exchanges with the server a save "
                               "waited for. *Turn held*: from the moment the server gave the shop-wide turn for saves (its "
                               "own clock, read by the statement that takes it) to the answer to the save's COMMIT at "
                               "the counter, the server's run of the writes included. "
                               "*Redone*: saves that had to begin again. Target through the delay: ten counters 99th "
                               "percentile ≤ 300 ms and ≥ 50 saves per second; no save redone."));
    const int saves = suite.runs <= 1 ? 3 : 100;
    constexpr int delayMs = 3;
    const DelayedPath delayed(appState().ConnectionString, delayMs);
    for (const bool overThePath : {false, true}) {
        const QString address = overThePath ? delayed.through() : appState().ConnectionString;
        for (const int counters : {1, 10, 20}) {
            suite.progress(QStringLiteral("%1 counters saving at once%2")
                               .arg(counters)
                               .arg(overThePath ? QStringLiteral(", 3 ms each way") : QString()));
            CounterRound::Round r;
            r.counters = counters;
            if (!address.isEmpty())
                r = CounterRound::run(suite.executable, address, counters, saves);
            const double perSecond = r.wallMs > 0 ? r.saves * 1000.0 / r.wallMs : 0;
            const int failed = r.failed + (r.counters * saves - r.saves);
            // Each verdict shown is counted in the summary.
            QString target;
            if (overThePath && counters == 10)
                target = suite.judged(failed == 0 && r.redone == 0 && percentile(r.saveMs, 0.99) <= 300 && perSecond >= 50);
            else if (overThePath)
                target = suite.judged(failed == 0 && r.redone == 0);
            table.add({ServerShop::setting(durable), QString::number(r.counters),
                       overThePath ? QStringLiteral("+3 ms each way") : QStringLiteral("direct"), QString::number(r.saves),
                       QString::number(perSecond, 'f', 0), ms(percentile(r.saveMs, 0.5)), ms(percentile(r.saveMs, 0.99)),
                       QString::number(percentile(r.trips, 0.5), 'f', 0), ms(percentile(r.heldMs, 0.5)),
                       ms(percentile(r.heldMs, 0.99)), QString::number(r.redone), QString::number(failed), target});
        }
    }
    suite.tables << table;
}

} // namespace Sections
