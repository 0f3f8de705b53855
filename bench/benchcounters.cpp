// Several counters saving consumptions at once on one server, beside one
// counter alone: saves per second, the time of each save (median and 99th
// percentile), its round trips to the server, and how long a save holds the
// shop-wide turn for saves. Each counter is a process of its own (this
// program started again), saving the benchmark's consumption of 10 lines to
// members of its own, on this machine and through a path that adds a delay
// each way as a shop's network does.

#include "delayedpath.h"
#include "saleentries.h"
#include "suite.h"

#include "support/passingsession.h"

#include "mainschema.h"

#include "shared/data/appstate.h"
#include "shared/data/database.h"
#include "shared/data/serveraddress.h"
#include "shared/data/serversession.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

using namespace Bench;

namespace {

// A server session that notes how long each transaction held the writers'
// turn: from the answer to the statement that takes it to the answer to the
// COMMIT or ROLLBACK that gives it back.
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
        const Db::Outcome out = PassingSession::run(sql, sink);
        noteTurn(sql, out);
        return out;
    }
    QList<Db::Outcome> runTogether(const QList<BoundSql> &statements, const QList<Db::RowSink *> &sinks) override
    {
        const QList<Db::Outcome> outs = PassingSession::runTogether(statements, sinks);
        for (qsizetype i = 0; i < outs.size(); ++i)
            noteTurn(statements.at(i), outs.at(i));
        return outs;
    }

private:
    void noteTurn(const BoundSql &sql, const Db::Outcome &out)
    {
        if (sql.sql.contains(QLatin1String("pg_advisory_xact_lock")) && out.ok()) {
            m_turn.start();
        } else if (m_turn.isValid() && (sql.sql == QLatin1String("COMMIT") || sql.sql == QLatin1String("ROLLBACK"))) {
            m_held << m_turn.nsecsElapsed() / 1e6;
            m_turn.invalidate();
        }
    }

    QList<double> &m_held;
    QElapsedTimer m_turn;
};

struct Round
{
    int counters = 0;
    int saves = 0;
    int failed = 0;
    double wallMs = 0;
    QList<double> saveMs;
    QList<double> heldMs;
    QList<double> trips;
};

// `counters` processes saving `saves` consumptions each, started together.
Round round(const Suite &suite, const QString &address, int counters, int saves)
{
    Round out;
    out.counters = counters;
    std::vector<std::unique_ptr<QProcess>> running;
    for (int i = 0; i < counters; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(suite.executable, {QStringLiteral("--probe-counter"), address, QString::number(saves), QString::number(i),
                                    QString::number(counters)});
        running.push_back(std::move(p));
    }
    // Every counter ready, then all at once.
    for (auto &p : running) {
        while (!p->canReadLine() && p->waitForReadyRead(60000)) {
        }
        p->readLine();
    }
    QElapsedTimer wall;
    wall.start();
    for (auto &p : running)
        p->write("go\n");
    // Written out to every counter before any is waited for.
    for (auto &p : running)
        p->waitForBytesWritten(10000);
    for (auto &p : running) {
        p->waitForFinished(600000);
        for (const QByteArray &line : p->readAllStandardOutput().split('\n')) {
            const QList<QByteArray> words = line.split(' ');
            if (words.size() != 2)
                continue;
            if (words.at(0) == "save")
                out.saveMs << words.at(1).toDouble();
            else if (words.at(0) == "held")
                out.heldMs << words.at(1).toDouble();
            else if (words.at(0) == "trips")
                out.trips << words.at(1).toDouble();
            else if (words.at(0) == "failed")
                out.failed += words.at(1).toInt();
        }
    }
    out.wallMs = wall.nsecsElapsed() / 1e6;
    out.saves = int(out.saveMs.size());
    return out;
}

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
    QList<double> saveMs;
    QList<quint64> trips;
    for (int k = 0; k < saves; ++k) {
        const SaleEntries::Member &m = members.at(index + k * counters);
        const SaleEntry e = SaleEntries::tenLines(m, products, index * saves + k);
        QElapsedTimer clock;
        clock.start();
        const quint64 tripsBefore = counted->roundTrips();
        const SaleSaved saved = SaleRecord::save(db, e, QStringLiteral("李娜"), QDateTime::currentDateTime());
        saveMs << clock.nsecsElapsed() / 1e6;
        trips << counted->roundTrips() - tripsBefore;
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
    std::fflush(stdout);
    Db::closeAll();
    return 0;
}

} // namespace CounterProbe

namespace Sections {

void counters(Suite &suite)
{
    Table table(QStringLiteral("Several counters saving at once"),
                {QStringLiteral("counters"), QStringLiteral("path"), QStringLiteral("saves"),
                 QStringLiteral("saves per second"), QStringLiteral("save, median"), QStringLiteral("save, 99th percentile"),
                 QStringLiteral("round trips a save"), QStringLiteral("turn held, median"),
                 QStringLiteral("turn held, 99th percentile"), QStringLiteral("failed"), QStringLiteral("target")},
                QStringLiteral("Each counter a process of its own on this machine, saving the consumption of 10 lines to "
                               "members of its own, all started together; saves per second over the time from the start to "
                               "the last save. Milliseconds. *Path*: straight to the server, or through the benchmark's "
                               "own forwarder that holds what passes 3 ms each way (a round trip of 6 ms, about a shop's "
                               "Wi-Fi and more). *Round trips a save*: the median of the exchanges with the server a save "
                               "waited for. *Turn held*: from the shop-wide turn for saves taken to the answer to the "
                               "save's COMMIT. On the benchmark's server, which does not wait for the disk at a commit "
                               "(fsync off): a shop's server with its durable defaults adds its disk's flush to each "
                               "save. Target through the delay, ten counters: 99th percentile ≤ 300 ms and ≥ 50 saves "
                               "per second."));
    const int saves = suite.runs <= 1 ? 3 : 100;
    constexpr int delayMs = 3;
    const DelayedPath delayed(appState().ConnectionString, delayMs);
    for (const bool overThePath : {false, true}) {
        const QString address = overThePath ? delayed.through() : appState().ConnectionString;
        for (const int counters : {1, 10}) {
            suite.progress(QStringLiteral("%1 counters saving at once%2")
                               .arg(counters)
                               .arg(overThePath ? QStringLiteral(", 3 ms each way") : QString()));
            Round r;
            r.counters = counters;
            if (!address.isEmpty())
                r = round(suite, address, counters, saves);
            const double perSecond = r.wallMs > 0 ? r.saves * 1000.0 / r.wallMs : 0;
            const int failed = r.failed + (r.counters * saves - r.saves);
            QString target;
            if (overThePath && counters == 10)
                target = failed == 0 && percentile(r.saveMs, 0.99) <= 300 && perSecond >= 50 ? QStringLiteral("met")
                                                                                             : QStringLiteral("**missed**");
            table.add({QString::number(r.counters), overThePath ? QStringLiteral("+3 ms each way") : QStringLiteral("direct"),
                       QString::number(r.saves), QString::number(perSecond, 'f', 0), ms(percentile(r.saveMs, 0.5)),
                       ms(percentile(r.saveMs, 0.99)), QString::number(percentile(r.trips, 0.5), 'f', 0),
                       ms(percentile(r.heldMs, 0.5)), ms(percentile(r.heldMs, 0.99)), QString::number(failed), target});
        }
    }
    suite.tables << table;
}

} // namespace Sections
