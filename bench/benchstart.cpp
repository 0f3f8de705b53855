// Program start to the login window shown, and login to the main window shown
// with its member list. Each is measured in a fresh process of this program
// that runs what Cl_HY's main() runs, under the offscreen platform, on the
// working copy of the shop (on a server, as a counter whose settings point at
// it); the process start itself (loading the libraries) is included. And, on
// the file, the first start after an update, on a copy of the shop without the
// member list's indexes, which that start builds.

#include "suite.h"
#include "timedapplication.h"

#include "login/frmlogin.h"
#include "login/loginservice.h"
#include "mainwindow/frmmain.h"
#include "programstart.h"

#include "shared/ui/appsetup.h"
#include "shared/ui/preparationwindow.h"
#include "shared/ui/windowregistry.h"

#include "mainwindow/listqueries.h"
#include "rawsqlite.h"

#include "shared/data/schema/drivesettings.h"
#include "shared/data/state/appstate.h"
#include "shared/data/state/notifier.h"
#include "shared/data/sessions/database.h"
#include "shared/data/sessions/dialect.h"
#include "shared/data/aside/snapshotmodel.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QEventLoop>
#include <QLabel>
#include <QProcess>
#include <QTableView>
#include <QTimer>

#include <algorithm>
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
    QList<double> preparing; // to the window preparing the database, from the process start
    QList<double> held;      // the window thread's longest hold until the login window
};

// Starts this program with `mode` `count` times (in the data folder `home`
// when given, made anew by `before` ahead of each, each line waited for up
// to `lineMs`); the time from the start to the lines "shown" and "preparing"
// and the values of the lines "main" and "held" of each run.
bool startProcesses(const Suite &suite, const QString &mode, int count, Started &out, const QString &home = {},
                    const std::function<bool()> &before = {}, int lineMs = 30000)
{
    for (int i = 0; i < count; ++i) {
        if (before && !before())
            return false;
        QProcess p;
        QElapsedTimer clock;
        clock.start();
        suite.startProbe(p, {mode}, home);
        bool shown = false;
        while (p.state() != QProcess::NotRunning || p.canReadLine()) {
            if (!p.canReadLine() && !p.waitForReadyRead(lineMs))
                break;
            while (p.canReadLine()) {
                const QByteArray line = p.readLine().trimmed();
                if (line.startsWith("shown")) {
                    out.program << clock.nsecsElapsed() / 1e6;
                    shown = true;
                } else if (line.startsWith("preparing")) {
                    out.preparing << clock.nsecsElapsed() / 1e6;
                } else if (line.startsWith("main ")) {
                    out.afterLogin << line.mid(5).toDouble();
                } else if (line.startsWith("held ")) {
                    out.held << line.mid(5).toDouble();
                }
            }
        }
        p.waitForFinished(30000);
        if (!shown)
            return false;
    }
    return true;
}

// The member list's indexes: those of its sorted columns.
QStringList memberListIndexes()
{
    QStringList out;
    for (const IndexDef &index : Schema::mainTable(QStringLiteral("company"))->indexes) {
        if (index.folded || index.descending)
            out << index.name;
    }
    return out;
}

// A copy of the shop as a version before the member list's indexes left it,
// at `path`.
bool shopWithoutTheIndexes(const Suite &suite, const QString &path)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !QFile::copy(suite.database, path))
        return false;
    RawSqlite raw(path);
    for (const QString &index : memberListIndexes()) {
        if (!raw.exec({QStringLiteral("DROP INDEX ") + Dialect::name(index), {}}))
            return false;
    }
    return raw.exec({QStringLiteral("VACUUM"), {}});
}

// A counter's data folder, in the run's home, whose own database (the
// shipped one) points it at the server in use, as 联网设置 does: the folder,
// empty when it cannot be made.
QString counterOfTheServer(const Suite &suite)
{
    const QString home = QDir(suite.home).filePath(QStringLiteral("counter"));
    const QString file = QDir(home).filePath(QStringLiteral("clcrm/clcrm.db"));
    QDir(home).removeRecursively();
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        return {};
    bool ok = false;
    {
        const Db::Connection local = Db::open(file, Schema::mainTables(), Db::Create::IfMissing);
        ok = local.isValid()
             && DriveInfo::write(local, {{QStringLiteral("WorkModel"), QStringLiteral("1")},
                                         {QStringLiteral("WorkPath"), appState().ConnectionString}});
    }
    Db::close(file);
    return ok ? home : QString();
}

// Waits in the event loop, once 登录 was clicked, until the main window's
// grid has painted its member list; false when it never did.
bool mainWindowShown()
{
    // The password is checked away from the window: its outcome comes in the event loop.
    QEventLoop loop;
    const QMetaObject::Connection entered = QObject::connect(&notifier(), &Notifier::loggedIn, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, [&] { loop.exit(1); });
    const bool in = WindowRegistry::find<frmMain>() || loop.exec() == 0;
    QObject::disconnect(entered);
    frmMain *main = WindowRegistry::find<frmMain>();
    QTableView *grid = main ? main->findChild<QTableView *>(QStringLiteral("DataGrid1")) : nullptr;
    return in && grid && waitForPaint(grid->viewport());
}

} // namespace

namespace StartProbe {

bool logIn(frmLogin *login)
{
    login->login();
    return mainWindowShown();
}

void setUp(QApplication &app)
{
    ProgramStart::setUp(app);
}

int program(int argc, char *argv[])
{
    // What main() of Cl_HY does, then the login window's first paint.
    AppSetup::chooseSystemLocale();
    TimedApplication app(argc, argv);
    setUp(app);
    WindowRegistry::open<frmLogin>();
    frmLogin *login = WindowRegistry::find<frmLogin>();
    if (!login || !waitForPaint(login))
        return 1;
    say("shown", 0);

    // The login, and the longest the window's thread was held meanwhile.
    // What held it longest is told on stderr: the longest event, or the
    // click itself (the login's own call, no event).
    QElapsedTimer clock;
    clock.start();
    app.reset();
    double click = 0;
    const double held = longestHold([&] {
        QElapsedTimer own;
        own.start();
        login->login();
        click = own.nsecsElapsed() / 1e6;
        return mainWindowShown();
    });
    if (held < 0)
        return 1;
    say("main", clock.nsecsElapsed() / 1e6);
    say("held", held);
    std::fprintf(stderr, "  login: longest hold %.1f ms; its longest event %.1f ms, %s; the click itself %.1f ms\n", held,
                 app.longest(), qPrintable(app.longestEvent()), click);
    say("server", Db::inUseIsOnServer() ? 1 : 0);
    // Ends at once: the close sequence would ask about the backup.
    std::_Exit(0);
}

int firstStart(int argc, char *argv[])
{
    AppSetup::chooseSystemLocale();
    TimedApplication app(argc, argv);
    setUp(app);
    // The window that says the database is being prepared, at its first paint.
    struct Watch final : QObject
    {
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (!seen && event->type() == QEvent::Paint && qobject_cast<PreparationWindow *>(watched)) {
                seen = true;
                say("preparing", 0);
            }
            return false;
        }
        bool seen = false;
    } watch;
    app.installEventFilter(&watch);
    const double held = longestHold([] {
        WindowRegistry::open<frmLogin>();
        return true;
    });
    frmLogin *login = WindowRegistry::find<frmLogin>();
    if (!watch.seen || !login || !waitForPaint(login))
        return 1;
    say("shown", 0);
    say("held", held);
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
    // On a server every probe is a counter of it.
    const QString counter = suite.onServer ? counterOfTheServer(suite) : QString();
    Table table(QStringLiteral("Start"),
                {QStringLiteral("operation"), QStringLiteral("program"), QStringLiteral("raw"), QStringLiteral("ratio"),
                 QStringLiteral("raw is"), QStringLiteral("target"), QStringLiteral("")},
                QStringLiteral("Milliseconds, median of the runs, each a fresh process under the offscreen platform on "
                               "the shop's file (on a server: a counter's own database whose work mode points at the "
                               "server, as 联网设置 saves it): this suite started again in a mode that runs what `main()` of Cl_HY "
                               "runs (AppSetup, the schema, the openers, the login window) and reports the login "
                               "window's first paint; the time runs from starting the process to that report. Login "
                               "is the shipped operator \"system\" with its empty password, checked against its "
                               "libsodium hash; it ends when the main window's grid has painted the member list. Its longest hold of "
                               "the window's thread is measured in processes of their own pinned to two cores "
                               "(`taskset -c 0,1`), with a 1 ms timer on the window's thread, the load average at "
                               "their start beside it; the target: the worst of them within 100 ms. "
                               "*First start after an update* (the file only): the same start on a copy of the shop without the member "
                               "list's indexes, as the version before them left it, a fresh copy each run: the window "
                               "saying that the database is being prepared at its first paint, the login window once "
                               "the indexes are built, and the longest the window's thread was held until then."));
    const int runs = suite.runsFor(300);
    Started program, bare;
    if ((suite.onServer && counter.isEmpty())
        || !startProcesses(suite, QStringLiteral("--probe-program"), runs + 1, program, counter)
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
    // The window's thread from 登录 to the main window, the password checked
    // away from it, on the two cores of a shop's counter PC.
    const double loadThen = loadAverage();
    QList<double> holds;
    for (int i = 0; i < qMin(runs, 5) + 1; ++i) {
        const QHash<QByteArray, double> probe = suite.runProbe({QStringLiteral("--probe-program")}, 60000, counter);
        // A login that reached another database than the suite's measures nothing of it.
        const bool there = probe.value("server", -1) == (suite.onServer ? 1 : 0);
        holds << (there ? probe.value("held", failed) : failed);
    }
    holds.removeFirst(); // warms the disk cache
    const double held = median(holds), worst = *std::max_element(holds.cbegin(), holds.cend());
    table.add({QStringLiteral("login: the window thread's longest hold from 登录 to the main window shown, two cores "
                              "(`taskset -c 0,1`), median (worst of %1), load %2")
                   .arg(holds.size())
                   .arg(load(loadThen)),
               QStringLiteral("%1 (%2)").arg(ms(held), ms(worst)), QStringLiteral("–"), QStringLiteral("–"),
               QStringLiteral("–"), Target::millis(100).text(), suite.judge(Target::millis(100), worst, 0)});
    if (suite.onServer) {
        // The first start's build is of the file's indexes.
        QDir(counter).removeRecursively();
        suite.tables << table;
        return;
    }

    // The first start after an update: each run on a fresh copy of the shop without the indexes.
    suite.progress(QStringLiteral("first start after an update"));
    const QString before = QDir(suite.home).filePath(QStringLiteral("before-update.db"));
    const QString updated = QDir(suite.home).filePath(QStringLiteral("first-start"));
    const QString copy = QDir(updated).filePath(QStringLiteral("clcrm/clcrm.db"));
    Started first;
    const bool made = shopWithoutTheIndexes(suite, before);
    const bool started = made && startProcesses(suite, QStringLiteral("--probe-first-start"), qMin(runs, 3), first, updated, [&] {
        QFile::remove(copy);
        return QDir().mkpath(QFileInfo(copy).absolutePath()) && QFile::copy(before, copy);
    }, 1800000); // a build of minutes in a large shop
    QDir(updated).removeRecursively();
    QFile::remove(before);
    if (!started || first.preparing.size() != first.program.size()) {
        suite.failSection(table, QStringLiteral("the first start's probe failed"), QStringLiteral("first start after an update"));
        return;
    }
    const QString lacking = QStringLiteral("first start after an update (%1 indexes of the member list to build): ")
                                .arg(memberListIndexes().size());
    const double preparing = median(first.preparing);
    table.add({lacking + QStringLiteral("the window saying so shown"), ms(preparing), ms(floor), ratio(preparing, floor),
               QStringLiteral("a bare Qt program showing one label"), Target::millis(1000).text(),
               suite.judge(Target::millis(1000), preparing, floor)});
    table.add({lacking + QStringLiteral("the login window shown"), ms(median(first.program)), QStringLiteral("–"),
               QStringLiteral("–"), QStringLiteral("–"), QStringLiteral("–"), QStringLiteral("–")});
    const double firstHeld = median(first.held);
    table.add({lacking + QStringLiteral("the window thread's longest hold until then"), ms(firstHeld), QStringLiteral("–"),
               QStringLiteral("–"), QStringLiteral("–"), Target::millis(50).text(),
               suite.judge(Target::millis(50), firstHeld, 0)});
    suite.tables << table;
}

} // namespace Sections
