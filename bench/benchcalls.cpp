// A burst of callers on a modem line: 100 caller-ID blocks reach the
// caller-ID window in one write. Measured in a fresh process of this program
// under the offscreen platform, on the working copy of the shop: the window
// is shown, a fake modem on a pseudo-terminal is its line, and a timer ticking
// every millisecond on the window's thread finds the longest time the window
// could not answer (paint, take a click) until every caller is listed and
// logged.

#include "suite.h"

#include "fakemodem.h"

#include "callerid/calldevice.h"
#include "callerid/kvmain.h"
#include "callerid/tapiline.h"
#include "mainschema.h"

#include "shared/data/state/appstate.h"
#include "shared/data/sessions/database.h"
#include "shared/data/state/programinfo.h"
#include "shared/ui/appsetup.h"
#include "shared/ui/windowregistry.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSettings>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>
#include <cstdlib>

using namespace Bench;

namespace {

constexpr int callers = 100;

// Half the callers are members (their mobiles), half strangers.
QList<QByteArray> callerNumbers(Db::Connection db)
{
    QList<QByteArray> numbers;
    Db::Query q(db);
    q.exec({QStringLiteral("select HY_Mobil from company where HY_Mobil <> '' order by HY_ID limit ?"), {callers / 2}});
    while (q.next())
        numbers << q.value(0).toString().toLatin1();
    for (int i = 0; numbers.size() < callers; ++i)
        numbers << QByteArray("1351234") + QByteArray::number(1000 + i);
    return numbers;
}

// The blocks as a modem prints them, one caller after the other with no ring
// between them.
QByteArray burst(const QList<QByteArray> &numbers)
{
    QByteArray bytes;
    for (const QByteArray &number : numbers)
        bytes += "DATE = 0531\r\nTIME = 0907\r\nNMBR = " + number + "\r\nNAME = ZHANG\r\n\r\n";
    return bytes;
}

struct Burst
{
    double longestPause = -1;
    double total = -1;
};

// Starts this program with `--probe-callburst` `count` times.
QList<Burst> runProbes(const Suite &suite, int count)
{
    QList<Burst> out;
    for (int i = 0; i < count; ++i) {
        const QHash<QByteArray, double> values =
            suite.runProbe({QStringLiteral("--probe-callburst"), suite.database}, 120000);
        const Burst b{values.value("longest", -1), values.value("total", -1)};
        if (b.longestPause < 0 || b.total < 0)
            return {};
        out << b;
    }
    return out;
}

} // namespace

namespace CallBurstProbe {

int run(int argc, char *argv[])
{
    if (argc < 3)
        return 2;
    QApplication app(argc, argv);
    AppSetup::initialise(app);
    MainSchema::install();
    // The modem is named in settings of this run (see main()), never in the user's own.

    FakeModem modem;
    if (!modem.isOpen())
        return 1;
    {
        QSettings s(ProgramInfo::title(), ProgramInfo::title());
        s.setValue(CallDevice::modemSettingKey(), modem.devicePath());
        s.setValue(CallDevice::settingKey(), QStringLiteral("none"));
    }
    appState().ConnectionString = QString::fromLocal8Bit(argv[2]);
    appState().OperatorName = QStringLiteral("system");
    appState().UserRights = Shop::rightsOf({QStringLiteral("system"), 1});
    Db::Connection db = Db::inUse();
    if (!db.isValid())
        return 1;
    const qint64 lastCall = Db::scalar(db, {QStringLiteral("select coalesce(max(ID), 0) from CL_Cidlist"), {}})->toLongLong();
    const QList<QByteArray> numbers = callerNumbers(db);

    KvMain *kv = WindowRegistry::load<KvMain>();
    if (!kv->tapiline() || kv->tapiline()->hLine() == 0)
        return 1;
    kv->show();
    auto *list = kv->findChild<QTreeWidget *>(QStringLiteral("ListView3"));
    const int listed = list->topLevelItemCount();

    // Until every caller is listed and logged, the window's thread ticking.
    QElapsedTimer clock;
    clock.start();
    const double longest = longestHold([&] {
        QEventLoop loop;
        QTimer check;
        check.setInterval(1);
        QObject::connect(&check, &QTimer::timeout, [&] {
            if (list->topLevelItemCount() - listed < callers)
                return;
            const qint64 logged =
                Db::scalar(db, {QStringLiteral("select count(*) from CL_Cidlist where ID > ?"), {lastCall}})->toLongLong();
            if (logged >= callers)
                loop.quit();
        });
        QTimer::singleShot(60000, &loop, [&] { loop.exit(1); });
        check.start();
        modem.play(burst(numbers));
        return loop.exec() == 0;
    });
    if (longest < 0)
        return 1;
    std::printf("longest %.3f\ntotal %.3f\n", longest, clock.nsecsElapsed() / 1e6);
    std::fflush(stdout);
    // Ends at once: every caller is logged, and nothing else is kept.
    std::_Exit(0);
}

} // namespace CallBurstProbe

namespace Sections {

void calls(Suite &suite)
{
    suite.progress(QStringLiteral("a burst of callers"));
    Table table(QStringLiteral("Callers on a modem line"),
                {QStringLiteral("operation"), QStringLiteral("program"), QStringLiteral("target"), QString()},
                QStringLiteral("Milliseconds, median of the runs, each a fresh process under the offscreen platform on "
                               "the shop's file: the caller-ID window shown with a fake modem on a pseudo-terminal as "
                               "its line, which writes 100 caller-ID blocks (half of them members' numbers) in one "
                               "write. *Longest pause*: the longest time a timer ticking every millisecond on the "
                               "window's thread waited, from the write until every caller is listed and logged; "
                               "*all listed and logged*: the time to that point."));
    const int runs = suite.runsFor(500);
    const QList<Burst> bursts = runProbes(suite, runs + 1);
    if (bursts.size() < 2) {
        suite.failSection(table, QStringLiteral("the burst probe failed"), QStringLiteral("100 callers in one write"));
        return;
    }
    // The first run warms the disk cache; it is not counted.
    QList<double> longest, total;
    for (qsizetype i = 1; i < bursts.size(); ++i) {
        longest << bursts.at(i).longestPause;
        total << bursts.at(i).total;
    }
    const Target target = Target::millis(200);
    const double pause = median(longest);
    table.add({QStringLiteral("100 callers in one write: longest pause of the window"), ms(pause), target.text(),
               suite.judge(target, pause, 0)});
    table.add({QStringLiteral("100 callers in one write: all listed and logged"), ms(median(total)), QStringLiteral("–"),
               QStringLiteral("–")});
    suite.tables << table;
}

} // namespace Sections
