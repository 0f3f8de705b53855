// Program start to the login window shown, and login to the main window shown
// with its member list. Each is measured in a fresh process of this program
// that runs what Cl_HY's main() runs, under the offscreen platform, on the
// working copy of the shop; the process start itself (loading the libraries)
// is included.

#include "suite.h"

#include "login/frmlogin.h"
#include "login/loginservice.h"
#include "mainschema.h"
#include "mainwindow/frmmain.h"
#include "openers.h"

#include "shared/ui/appsetup.h"
#include "shared/ui/windowregistry.h"

#include "mainwindow/listqueries.h"
#include "shared/data/appstate.h"
#include "shared/data/database.h"
#include "shared/data/snapshotmodel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QProcess>
#include <QTableView>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

using namespace Bench;

namespace {

// Waits until `widget` has painted once; false after ten seconds.
bool waitForPaint(QWidget *widget)
{
    struct Watch : QObject
    {
        QEventLoop loop;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                QTimer::singleShot(0, &loop, [this] { loop.quit(); });
            return false;
        }
    } watch;
    widget->installEventFilter(&watch);
    QTimer::singleShot(10000, &watch.loop, [&] { watch.loop.exit(1); });
    const bool painted = watch.loop.exec() == 0;
    widget->removeEventFilter(&watch);
    return painted;
}

// A line for the suite that started this process.
void say(const char *what, double ms)
{
    std::printf("%s %.3f\n", what, ms);
    std::fflush(stdout);
}

struct Started
{
    QList<double> program;   // to the login window, from the process start
    QList<double> afterLogin; // login to the main window with its list
};

// Starts this program with `mode` `count` times; the time from the start to
// the line "shown" and the value of the line "main" of each run.
bool startProcesses(const Suite &suite, const QString &mode, int count, Started &out)
{
    for (int i = 0; i < count; ++i) {
        QProcess p;
        QElapsedTimer clock;
        clock.start();
        suite.startProbe(p, {mode});
        bool shown = false;
        while (p.state() != QProcess::NotRunning || p.canReadLine()) {
            if (!p.canReadLine() && !p.waitForReadyRead(30000))
                break;
            while (p.canReadLine()) {
                const QByteArray line = p.readLine().trimmed();
                if (line.startsWith("shown")) {
                    out.program << clock.nsecsElapsed() / 1e6;
                    shown = true;
                } else if (line.startsWith("main ")) {
                    out.afterLogin << line.mid(5).toDouble();
                }
            }
        }
        p.waitForFinished(30000);
        if (!shown)
            return false;
    }
    return true;
}

} // namespace

namespace StartProbe {

void setUp(QApplication &app)
{
    AppSetup::initialise(app);
    MainSchema::install();
    ProgramOpeners::install();
}

int program(int argc, char *argv[])
{
    // What main() of Cl_HY does, then the login window's first paint.
    AppSetup::chooseSystemLocale();
    QApplication app(argc, argv);
    setUp(app);
    WindowRegistry::open<frmLogin>();
    frmLogin *login = WindowRegistry::find<frmLogin>();
    if (!login || !waitForPaint(login))
        return 1;
    say("shown", 0);

    // "system" with the empty password, as a new shop logs in.
    QElapsedTimer clock;
    clock.start();
    login->login();
    frmMain *main = WindowRegistry::find<frmMain>();
    QTableView *grid = main ? main->findChild<QTableView *>(QStringLiteral("DataGrid1")) : nullptr;
    if (!grid || !waitForPaint(grid->viewport()))
        return 1;
    say("main", clock.nsecsElapsed() / 1e6);
    // Ends at once: the close sequence would ask about the backup.
    std::_Exit(0);
}

int bare(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("澄岚会员管理系统"));
    label.show();
    if (!waitForPaint(&label))
        return 1;
    say("shown", 0);
    std::_Exit(0);
}

} // namespace StartProbe

namespace Sections {

void start(Suite &suite)
{
    suite.progress(QStringLiteral("program start"));
    Table table(QStringLiteral("Start"),
                {QStringLiteral("operation"), QStringLiteral("program"), QStringLiteral("raw"), QStringLiteral("ratio"),
                 QStringLiteral("raw is"), QStringLiteral("target"), QStringLiteral("")},
                QStringLiteral("Milliseconds, median of the runs, each a fresh process under the offscreen platform on "
                               "the shop's file: this suite started again in a mode that runs what `main()` of Cl_HY "
                               "runs (AppSetup, the schema, the openers, the login window) and reports the login "
                               "window's first paint; the time runs from starting the process to that report. Login "
                               "is the shipped operator \"system\" with its empty password, checked against its "
                               "libsodium hash; it ends when the main window's grid has painted the member list."));
    const int runs = suite.runsFor(300);
    Started program, bare;
    if (!startProcesses(suite, QStringLiteral("--probe-program"), runs + 1, program)
        || !startProcesses(suite, QStringLiteral("--probe-bare"), runs + 1, bare) || program.afterLogin.isEmpty()) {
        suite.failSection(table, QStringLiteral("a start-up probe failed"), QStringLiteral("program start"));
        return;
    }
    // The first start of each warms the disk cache; it is not counted.
    program.program.removeFirst();
    program.afterLogin.removeFirst();
    bare.program.removeFirst();
    const double start = median(program.program), floor = median(bare.program);
    const Target target = Target::millis(300);
    table.add({QStringLiteral("program start to the login window shown"), ms(start), ms(floor), ratio(start, floor),
               QStringLiteral("a bare Qt program showing one label"), target.text(), suite.judge(target, start, floor)});

    appState().UserRights = Shop::rightsOf({QStringLiteral("system"), 1});
    const BoundSql firstPage = ListQueries::list(ListMode::Members).rowsAfter(std::nullopt, SnapshotModel::pageSize);
    const double rawPage = timeMedian(runs, [&] { return suite.raw->rows(firstPage) >= 0; });
    const double login = median(program.afterLogin);
    table.add({QStringLiteral("login to the main window shown with the member list"), ms(login), ms(rawPage),
               ratio(login, rawPage), QStringLiteral("the member list's first-page statement"), QStringLiteral("–"),
               QStringLiteral("–")});
    // Of which the check of the password against its hash, which is slow on purpose.
    Db::Connection db = Db::inUse();
    const double check = timeMedian(qMin(runs, 5), [&] {
        return Login::check(db, QStringLiteral("system"), QString()).outcome == Login::Outcome::LoggedIn;
    });
    table.add({QStringLiteral("(of which: the password checked against its libsodium hash)"), ms(check), QStringLiteral("–"),
               QStringLiteral("–"), QStringLiteral("–"), QStringLiteral("–"), QStringLiteral("–")});
    suite.tables << table;
}

} // namespace Sections
