// Every report, analysis, printout and export over the whole shop, in its
// window: from the click until its whole result is shown, and the longest
// time the window's thread is held meanwhile, with the machine's load then.
// The windows run in a fresh process of this program under the offscreen
// platform, on two cores as a shop's counter runs them, a timer on their
// thread ticking every millisecond; the work itself is done away from that
// thread, on a session of its own. Each report's worst run names on stderr
// the longest event the window's thread handled then.

#include "suite.h"
#include "timedapplication.h"

#include "mainwindow/listqueries.h"
#include "mainwindow/memberexport.h"
#include "mainwindow/memberexportrun.h"
#include "reports/analysalesgc.h"
#include "reports/analysalesqs.h"
#include "reports/memberprintout.h"
#include "reports/reportwindows.h"
#include "stock/repkc.h"

#include "shared/data/state/appstate.h"
#include "shared/data/state/rights.h"
#include "shared/ui/desktop.h"
#include "shared/ui/imagebutton.h"
#include "shared/ui/messages.h"
#include "shared/ui/openers.h"
#include "shared/ui/timeslices.h"
#include "shared/ui/windowregistry.h"
#include "shared/ui/windowwork.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QRadioButton>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

using namespace Bench;

namespace {

// Writes one "name value" line to stdout with three decimals and flushes it at once. For example,
// say("hold.3", 12.5) prints "hold.3 12.500", and reportWindows later looks values up by the same
// names.
void say(const QByteArray &name, double value)
{
    std::printf("%s %.3f\n", name.constData(), value);
    std::fflush(stdout);
}

// What a box would say is told on stderr; nothing waits for an answer.
class QuietMessages final : public Messages::Service
{
public:
    // Each box is answered Ok at once and only flagged. The run loop treats any box that appears
    // during a timed run as a failure of that run.
    Messages::Answer show(QWidget *, const Messages::Box &box) override
    {
        std::fprintf(stderr, "  said: %s\n", qPrintable(box.text));
        said = true;
        return Messages::Answer::Ok;
    }
    // This flag is cleared before each run and read when the timed body ends.
    bool said = false;
};

// Opening a file goes nowhere.
class NoDesktop final : public Desktop::Service
{
public:
    // Both calls report success without starting or opening anything, so a printout or export
    // cannot hand its file to another program.
    bool startProgram(const QString &, const QStringList &) override { return true; }
    bool openFile(const QString &) override { return true; }
};

// Whether the window still works at its result: away from its thread, or
// handing the rows to its lists a slice at a time.
bool working(QWidget *window)
{
    // A null window counts as not working, so the waits that poll this function end instead of
    // spinning.
    if (!window)
        return false;
    const QList<WindowWork *> works = window->findChildren<WindowWork *>();
    const QList<TimeSlices *> slices = window->findChildren<TimeSlices *>();
    // The window counts as busy while any WindowWork child is running or any TimeSlices child is
    // still handing out rows. Both kinds are checked, because the rows can still be arriving after
    // the background work has ended.
    return std::any_of(works.cbegin(), works.cend(), [](const WindowWork *w) { return w->isRunning(); })
           || std::any_of(slices.cbegin(), slices.cend(), [](const TimeSlices *s) { return s->isRunning(); });
}

// A moment for what follows the rows (their paint, freeing what went before).
void settle()
{
    QElapsedTimer clock;
    clock.start();
    // Events are processed for at least 200 ms, with each wait for new events capped at 20 ms, so
    // posted paints and deferred deletions get handled.
    while (clock.elapsed() < 200)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
}

// One report as the operator runs it: `ready` readies its window (its range
// and options chosen), `act` is the click, and gives the window whose work
// then runs.
struct Case
{
    std::function<void()> ready;
    std::function<QWidget *()> act;
};

void setRange(QWidget *window, QDate first, QDate last)
{
    // Only the date edits named text1 (set to the first day) and text2 (set to the last day) are
    // changed. A window without them keeps its own dates.
    for (QDateEdit *box : window->findChildren<QDateEdit *>()) {
        if (box->objectName() == QLatin1String("text1"))
            box->setDate(first);
        else if (box->objectName() == QLatin1String("text2"))
            box->setDate(last);
    }
}

void clickButton(QWidget *window, const char *name)
{
    // The clicked signal is emitted directly rather than simulating a mouse press. A missing
    // button means nothing happens, and the run then fails when no work starts.
    if (auto *button = window->findChild<ImageButton *>(QLatin1String(name)))
        emit button->clicked();
}

void choose(QWidget *window, const char *option)
{
    if (auto *button = window->findChild<QRadioButton *>(QLatin1String(option)))
        button->setChecked(true);
}

} // namespace

namespace ReportsProbe {

const QStringList &names()
{
    // The order of these names must match the order of the cases in run. Index c keys the probe's
    // rows.c, hold.c, worst.c and load.c values, and reportWindows reads them back under the same
    // index and labels them with these names.
    static const QStringList all = {
        QStringLiteral("会员消费统计表"),      QStringLiteral("充值报表"),
        QStringLiteral("消费趋势分析, by year"), QStringLiteral("消费趋势分析, by month"),
        QStringLiteral("消费趋势分析, by day"),  QStringLiteral("消费构成分析, by product"),
        QStringLiteral("消费构成分析, by member"), QStringLiteral("库存报表: 当前库存"),
        QStringLiteral("库存报表: 出库统计"),  QStringLiteral("库存报表: 入库统计"),
        QStringLiteral("库存报表: 入库明细"),  QStringLiteral("列表打印, its first page"),
        QStringLiteral("标签打印, its first page"), QStringLiteral("查询导出到Excel, every member"),
    };
    return all;
}

} // namespace ReportsProbe

namespace {

template<typename W>
W *opened(const char *command)
{
    // The opener command creates or raises the window, and the registry then returns it by type.
    // The result is null when no window of that type is open.
    Openers::run(QLatin1String(command));
    W *w = WindowRegistry::find<W>();
    if (w) {
        // What it does at opening is done first (the stock report runs).
        while (working(w))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return w;
}

} // namespace

namespace ReportsProbe {

// The arguments are: argv[2] the connection string, argv[3] the number of runs, and argv[4] the
// first day in ISO form. With fewer than five arguments the probe returns 2. A run count of 0 or a
// non-number becomes 1.
int run(int argc, char *argv[])
{
    if (argc < 5)
        return 2;
    TimedApplication app(argc, argv);
    StartProbe::setUp(app);
    appState().ConnectionString = QString::fromLocal8Bit(argv[2]);
    const int runs = qMax(1, QByteArray(argv[3]).toInt());
    const QDate first = QDate::fromString(QString::fromLatin1(argv[4]), Qt::ISODate);
    const QDate last = Shop::lastDay();
    Shop::logIn(1);
    // The reports right and the export's.
    appState().UserRights += QStringLiteral("per=1;") + Rights::reports + QStringLiteral("=1;");
    // The raw pointer is kept after ownership passes to Messages, so that its said flag can be
    // cleared and read in each run.
    auto *quiet = new QuietMessages;
    Messages::install(std::unique_ptr<Messages::Service>(quiet));
    Desktop::install(std::make_unique<NoDesktop>());

    const auto ranged = [&](QWidget *w) {
        if (w)
            setRange(w, first, last);
        return w;
    };
    // Returns a ready step. For analyqs it opens AnalySalesQs, and for any other command it opens
    // AnalySalesGc. It then sets the range and checks the given radio option.
    const auto analysis = [&](const char *command, const char *option) {
        return [&ranged, command, option] {
            QWidget *w = ranged(command == QByteArray("analyqs") ? static_cast<QWidget *>(opened<AnalySalesQs>(command))
                                                                  : opened<AnalySalesGc>(command));
            choose(w, option);
        };
    };
    // Returns an act step: find the window at click time, emit its run button's clicked signal,
    // and return the window whose work is then watched.
    const auto click = [](auto find, const char *button) {
        return [find, button]() -> QWidget * {
            QWidget *w = find();
            clickButton(w, button);
            return w;
        };
    };
    // The ready step opens repKC and sets its range. The act step is the click on radio Option1_N
    // of the already open window, so choosing the kind is the timed click.
    const auto stock = [&](const char *command, int option) {
        return Case{[&ranged, command] { ranged(opened<repKC>(command)); },
                    [option]() -> QWidget * {
                        repKC *w = WindowRegistry::find<repKC>();
                        w->findChild<QRadioButton *>(QStringLiteral("Option1_%1").arg(option))->click();
                        return w;
                    }};
    };
    // The ready step closes any open printout and flushes deferred deletions, so that the act's
    // opener builds a fresh window and does not find the old one.
    const auto printout = [](auto find, const char *command) {
        return Case{[find] {
                        if (QWidget *w = find())
                            w->close();
                        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                    },
                    [find, command]() -> QWidget * {
                        Openers::run(QLatin1String(command));
                        return find();
                    }};
    };
    // A plain shown widget serves as the export's parent. The WindowWork or TimeSlices children
    // that the export run creates under it are what the working() poll sees.
    QWidget exporter;
    exporter.resize(400, 300);
    exporter.show();
    // The order is: member consumption, recharge, trend by year, month and day, composition by
    // product and member, the four stock kinds, the two printouts, and the export. It must match
    // names().
    const QList<Case> cases = {
        {[&] { ranged(opened<RepHYSal>("mnuhyxf")); }, click([] { return WindowRegistry::find<RepHYSal>(); }, "command3")},
        {[&] { ranged(opened<RepCZ>("mnuCzrep")); }, click([] { return WindowRegistry::find<RepCZ>(); }, "command3")},
        {analysis("analyqs", "Option1_0"), click([] { return WindowRegistry::find<AnalySalesQs>(); }, "Command3")},
        {analysis("analyqs", "Option1_1"), click([] { return WindowRegistry::find<AnalySalesQs>(); }, "Command3")},
        {analysis("analyqs", "Option1_2"), click([] { return WindowRegistry::find<AnalySalesQs>(); }, "Command3")},
        {analysis("salesGc", "Option1_0"), click([] { return WindowRegistry::find<AnalySalesGc>(); }, "Command3")},
        {analysis("salesGc", "Option1_1"), click([] { return WindowRegistry::find<AnalySalesGc>(); }, "Command3")},
        stock("mnukcrep", 0),
        stock("mnuckmx", 1),
        stock("mnulktj", 2),
        stock("mnulkmx", 3),
        printout([] { return WindowRegistry::find<DataReport2>(); }, "DataReport2"),
        printout([] { return WindowRegistry::find<DataReport1>(); }, "DataReport1"),
        {[] {},
         [&]() -> QWidget * {
             MemberExportRun::start(&exporter, ListQueries::allMembers());
             return &exporter;
         }},
    };
    // A mismatch here would shift every index against its name, so the probe stops before
    // measuring anything.
    if (cases.size() != names().size())
        return 1;

    // The machine's own: the thread with nothing to do.
    say("load.idle", loadAverage());
    // The baseline is the longest hold while the thread only settles, printed as "idle".
    say("idle", longestHold([] {
            settle();
            return true;
        }));
    for (int c = 0; c < cases.size(); ++c) {
        const Case &k = cases.at(c);
        QList<double> shown, held, loads;
        QString worstEvent; // the worst run's longest event, and its click
        for (int i = 0; i < runs; ++i) {
            loads << loadAverage();
            k.ready();
            settle();
            // Both values start at -1. A failed run records the value failed in place of its
            // times, so these values are never reported for a failed run.
            double took = -1, click = -1;
            quiet->said = false;
            app.reset();
            // A negative hold marks a failed run. The body fails when no window came back, when
            // the work is still running after 1800000 ms (30 minutes), or when a message box was
            // shown.
            const double hold = longestHold([&] {
                QElapsedTimer clock;
                clock.start();
                QWidget *window = k.act();
                click = clock.nsecsElapsed() / 1e6;
                while (working(window) && clock.elapsed() < 1800000)
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
                if (!window || working(window))
                    return false;
                // The synchronous repaint makes "took" include painting the whole result, not just
                // its arrival.
                window->repaint();
                took = clock.nsecsElapsed() / 1e6;
                settle();
                return !quiet->said;
            });
            if (hold < 0)
                std::fprintf(stderr, "  %s failed\n", qPrintable(names().at(c)));
            // The event text is replaced when this is the first run, or when its hold beats every
            // earlier run's hold. It is compared before this hold is appended, so a tie keeps the
            // earlier run.
            if (held.isEmpty() || hold > *std::max_element(held.begin(), held.end()))
                worstEvent = QStringLiteral("%1 ms, %2; the click itself %3 ms")
                                 .arg(app.longest(), 0, 'f', 1)
                                 .arg(app.longestEvent())
                                 .arg(click, 0, 'f', 1);
            shown << (hold < 0 ? failed : took);
            held << (hold < 0 ? failed : hold);
        }
        std::fprintf(stderr, "  %s: worst hold %.1f ms; its longest event %s\n", qPrintable(names().at(c)),
                     *std::max_element(held.begin(), held.end()), qPrintable(worstEvent));
        // Four lines are printed per report: the highest load seen before its runs, the median
        // time until the whole result is shown, the median hold, and the worst hold.
        say(QByteArray("load.") + QByteArray::number(c), *std::max_element(loads.begin(), loads.end()));
        say(QByteArray("rows.") + QByteArray::number(c), median(shown));
        say(QByteArray("hold.") + QByteArray::number(c), median(held));
        say(QByteArray("worst.") + QByteArray::number(c), *std::max_element(held.begin(), held.end()));
    }
    // The export wrote its workbook to the default path, and it is removed so that runs leave no
    // file behind.
    QFile::remove(MemberExport::defaultPath());
    // Ends at once: no window is to ask anything.
    std::_Exit(0);
}

} // namespace ReportsProbe

namespace Sections {

// Runs every report window in a separate probe process started with the connection string, the run
// count and the first day, allowing up to 4 hours. One table row is built per name from the values
// the probe printed.
void reportWindows(Suite &suite)
{
    Table table(QStringLiteral("Every report, analysis, printout and export in its window, over the whole shop, on two cores"),
                {QStringLiteral("report"), QStringLiteral("whole result shown"), QStringLiteral("longest hold"),
                 QStringLiteral("worst hold"), QStringLiteral("load"), QStringLiteral("target"), QString()},
                QStringLiteral(
                    "Milliseconds, in a fresh process of this suite kept to two cores (as `taskset -c 0,1` starts "
                    "it, a shop's counter PC) with the windows shown under the offscreen platform, median of %1 runs "
                    "(*worst hold*: the worst run), each over every record from %2 to %3. *Whole result shown*: "
                    "from the click on the window's run button (the menu item for a printout, the command for the "
                    "export) until its whole result is shown and painted: every row handed to the list, every line "
                    "of an analysis's table (a printout's first page; the export's workbook written); the work is "
                    "done away from the window's thread on a session of its own. *Longest hold*: the longest time "
                    "a timer on the window's thread ticking every millisecond waited meanwhile, until a moment after "
                    "the whole result was shown. *Load*: the machine's load average over the minute before the "
                    "row's runs (the highest of them), the processes running or waiting for a core. 消费趋势分析 "
                    "and 消费构成分析 over all products; 库存报表 chosen by its option; the export writes every "
                    "member. The target: the worst hold within %4 ms.")
                    .arg(suite.runs)
                    .arg(Shop::firstDay(suite.size).toString(Qt::ISODate), Shop::lastDay().toString(Qt::ISODate))
                    .arg(windowHoldMs));
    suite.progress(QStringLiteral("every report in its window"));
    const QHash<QByteArray, double> probe =
        suite.runProbe({QStringLiteral("--probe-reports"), appState().ConnectionString, QString::number(suite.runs),
                        Shop::firstDay(suite.size).toString(Qt::ISODate)},
                       4 * 3600000);
    // The idle line is printed before any report is run. Without it the probe produced nothing
    // usable, and the whole section is marked failed.
    if (!probe.contains("idle")) {
        suite.failSection(table, QStringLiteral("the reports probe failed"), QStringLiteral("会员消费统计表"));
        return;
    }
    // A value that is missing or negative becomes failed, so a report whose runs failed shows as
    // failed, not as a time.
    const auto value = [&](const QByteArray &name) {
        const double v = probe.value(name, -1);
        return v < 0 ? failed : v;
    };
    const Target target = Target::millis(windowHoldMs);
    const QStringList &names = ReportsProbe::names();
    for (int c = 0; c < names.size(); ++c) {
        const QByteArray n = QByteArray::number(c);
        const double rows = value("rows." + n), hold = value("hold." + n), worst = value("worst." + n);
        // The verdict is the worst hold judged against windowHoldMs with 0 as the raw value. If
        // the whole-result time failed, the verdict is taken on failed instead.
        const QString verdict = suite.judge(target, isFailed(rows) ? failed : worst, 0);
        table.add({names.at(c), ms(rows), ms(hold), ms(worst), load(probe.value("load." + n, -1)), target.text(), verdict});
    }
    // The idle row comes last, as the baseline hold of a thread with nothing to do.
    table.add({QStringLiteral("idle"), QStringLiteral("–"), ms(value("idle")), QStringLiteral("–"),
               load(probe.value("load.idle", -1)), QStringLiteral("–"), QStringLiteral("–")});
    suite.tables << table;
}

} // namespace Sections
