// How long the window's thread is held while the server's network path is
// dead: a session opened as a window opening does, and a consumption saved,
// each while the path passes nothing for a few seconds. The window's thread
// ticks every millisecond; its longest gap is the hold. Beside it, the same
// without the window's wait installed: the thread waits in the network.

#include "delayedpath.h"
#include "saleentries.h"
#include "suite.h"

#include "mainschema.h"

#include "sales/salerecord.h"
#include "shared/data/state/appstate.h"
#include "shared/data/sessions/database.h"
#include "shared/data/sessions/serverwait.h"
#include "shared/data/sessions/serversession.h"
#include "shared/ui/appsetup.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <tuple>

using namespace Bench;

namespace {

// The length of each stall in milliseconds. The table caption divides it by 1000, so 3000 is
// printed as "3 s".
constexpr int deadMs = 3000;

// Both fields start at -1, which marks an operation whose time did not come back. waits() treats
// any negative value as a failure.
struct Holds
{
    double opening = -1;
    double save = -1;
};

Holds runProbe(const Suite &suite, bool windowWait)
{
    // Runs the probe with "--probe-wait", the connection string, and "1" or "0" to keep or drop
    // the window's wait, allowing up to 120000 ms. The keys "opening" and "save" are the names
    // WaitProbe::run prints, and a missing key reads as -1.
    const QHash<QByteArray, double> values =
        suite.runProbe({QStringLiteral("--probe-wait"), appState().ConnectionString,
                        windowWait ? QStringLiteral("1") : QStringLiteral("0")},
                       120000);
    return {values.value("opening", -1), values.value("save", -1)};
}

} // namespace

namespace WaitProbe {

// argv[2] is the server address and argv[3] chooses the wait. It returns 2 on too few arguments, 1
// when any setup step or the untimed save fails, and 0 after printing both holds.
int run(int argc, char *argv[])
{
    if (argc < 4)
        return 2;
    QApplication app(argc, argv);
    AppSetup::initialise(app);
    // Any value but "1" installs nullptr in place of the wait, which gives the "without the
    // window's wait" column.
    if (std::strcmp(argv[3], "1") != 0)
        Db::ServerWait::install(nullptr);
    MainSchema::install();
    // With a delay of 0 the path adds no latency of its own, so the only hold it causes is the
    // stalls asked for below.
    DelayedPath path(QString::fromLocal8Bit(argv[2]), 0);
    // through() is empty when the forwarder did not start, so parsing fails and the probe returns
    // 1.
    const auto through = ServerAddress::parse(path.through());
    if (!through)
        return 1;
    QWidget window;
    window.show();

    // A window opening: its session, then its first read.
    path.stallFor(deadMs);
    const double opening = longestHold([&] {
        QSqlError error;
        const Db::Connection db = Db::Connection::aside(Db::ServerSession::open(*through, &error));
        return db.isOpen() && Db::scalar(db, {QStringLiteral("select count(*) from company"), {}}).has_value();
    });

    // The connection string is pointed at the forwarder before Db::inUse() is asked for its
    // connection.
    appState().ConnectionString = through->text();
    const Db::Connection db = Db::inUse();
    const QList<SaleEntries::Member> members = SaleEntries::sampleMembers(db, 1);
    const QStringList products = SaleEntries::productNames(db, 20);
    if (members.isEmpty() || products.isEmpty())
        return 1;
    // Once to prepare, as a counter has long done.
    const SaleEntry entry = SaleEntries::tenLines(members.constFirst(), products, 1);
    // This untimed save must store the entry, or the probe returns 1 before any hold is measured.
    if (SaleRecord::save(db, entry, QStringLiteral("李娜"), QDateTime::currentDateTime()).outcome != SaleSaved::Outcome::Saved)
        return 1;
    path.stallFor(deadMs);
    const double save = longestHold([&] {
        return SaleRecord::save(db, entry, QStringLiteral("李娜"), QDateTime::currentDateTime()).outcome
               == SaleSaved::Outcome::Saved;
    });
    // One "name value" line per operation, the format runProbe reads back by key.
    std::printf("opening %.3f\nsave %.3f\n", opening, save);
    std::fflush(stdout);
    Db::closeAll();
    return 0;
}

} // namespace WaitProbe

namespace Sections {

void waits(Suite &suite)
{
    suite.progress(QStringLiteral("waits on a dead path"));
    Table table(QStringLiteral("The window while the network path is dead"),
                {QStringLiteral("operation"), QStringLiteral("longest hold of the window"),
                 QStringLiteral("without the window's wait"), QStringLiteral("target"), QString()},
                QStringLiteral("Milliseconds, the worst of the runs, each a fresh process under the offscreen platform: "
                               "the server reached through the benchmark's own forwarder, which passes nothing either "
                               "way for %1 s, as a dead path does until the program's time-outs (15 s) end the wait. "
                               "*Longest hold*: the longest time a timer ticking every millisecond on the window's "
                               "thread waited. *A window's opening*: the session opened again and the first read, as a "
                               "window opening after an outage does; *a save*: a consumption of 10 lines. *Without "
                               "the window's wait*: the same with the thread waiting in the network, as before.")
                    .arg(deadMs / 1000));
    // The window's-wait runs are clamped to 1 to 3. For example, suite.runs of 10 gives 3, and 0
    // gives 1.
    const int runs = qMax(1, qMin(suite.runs, 3));
    QList<double> opening, save, openingBlocked, saveBlocked;
    for (int i = 0; i < runs; ++i) {
        const Holds held = runProbe(suite, true);
        opening << held.opening;
        save << held.save;
    }
    // The run without the wait is made once, not repeated like the runs above.
    const Holds blocked = runProbe(suite, false);
    const Target target = Target::millis(200);
    // A single -1 makes the whole column -1. Otherwise the worst run is taken, so {12.5, 40.1,
    // 9.0} gives 40.1.
    const auto worst = [](const QList<double> &list) {
        return list.contains(-1) ? -1 : *std::max_element(list.begin(), list.end());
    };
    for (const auto &[what, held, before] :
         {std::tuple{QStringLiteral("a window's opening on a dead path"), worst(opening), blocked.opening},
          std::tuple{QStringLiteral("a save on a dead path"), worst(save), blocked.save}}) {
        // A failed run with the wait ends the section through failSection, and the table is never
        // appended. A failed run without the wait only prints "failed" in its cell.
        if (held < 0) {
            suite.failSection(table, QStringLiteral("the wait probe failed"), what);
            return;
        }
        table.add({what, ms(held), before < 0 ? QStringLiteral("failed") : ms(before), target.text(),
                   suite.judge(target, held, 0)});
    }
    suite.tables << table;
}

} // namespace Sections
