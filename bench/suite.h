#pragma once

#include "measure.h"
#include "rawdatabase.h"
#include "shop.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class QApplication;
class QProcess;
class frmLogin;

// What every part of the suite works with: the working copy of the shop, a
// raw connection to it, how often to repeat, and the tables it fills. The
// parts that compare with raw statements take whatever engine `raw` is on, so
// that a copy of the shop on a server can be measured by the same parts.
struct Suite
{
    Shop::Size size;
    QString home;         // CLCRM_HOME of the run
    QString database;     // the working copy, home/clcrm/clcrm.db
    bool onServer = false; // the program and `raw` work on a copy of it on a PostgreSQL server
    QString server;       // then the server's maintenance database (a superuser's address)
    QString data;         // where the generated shops are kept
    bool tenfold = false; // the growth measured on a shop ten times the full one as well
    QString executable;   // this program, started again for the start-up probes
    int runs = 5;         // repeats of a slow operation; quick ones repeat more
    RawDatabase *raw = nullptr;
    QList<Bench::Table> tables;
    int met = 0;
    int missed = 0;

    // Runs of an operation that takes about `typicalMs` at full size.
    int runsFor(double typicalMs) const;
    // Counts a verdict for the summary.
    QString judge(const Bench::Target &target, double program, double raw);
    // The same for a verdict reached otherwise (several measures at once):
    // "met" or "**missed**", counted.
    QString judged(bool met);
    // A section that could not measure: `what` logged, its table with the
    // row of `operation` failed, and a missed target counted.
    void failSection(Bench::Table table, const QString &what, const QString &operation);
    // Logs progress on stderr.
    void progress(const QString &what) const;
    // Starts this program again as a probe with `args`, under the offscreen
    // platform on the run's shop (or the data folder `home`); a window's
    // probe keeps itself to two cores (TwoCores::pin()), as a shop's counter
    // PC has them; its errors go to ours.
    void startProbe(QProcess &process, const QStringList &args, const QString &home = {}) const;
    // The same probe run until it ends (at most `timeoutMs`): the values of
    // the lines "name value" it printed, by name.
    QHash<QByteArray, double> runProbe(const QStringList &args, int timeoutMs, const QString &home = {}) const;
    // The server database a run's copy of a shop of `size` goes into.
    static QString serverName(const Shop::Size &size);
    // Keeps this process's per-user settings in `folder`, never the
    // account's own: what a backup notes there (its unfinished copies, which
    // the next backup removes) must not reach another run, nor the program.
    static void keepSettingsIn(const QString &folder);
};

namespace Sections {
void lists(Suite &suite);
void searches(Suite &suite);
// A click on a header of the member list, and a narrowed list's count.
void sorts(Suite &suite);
// Every column of the member list a header sorts, in a window: its first
// screen, Ctrl+End, and the longest hold of the window's thread.
void columns(Suite &suite);
void lookupsAndWrites(Suite &suite);
// The consumption saves of lookupsAndWrites() alone, for a server.
void saleSaves(Suite &suite);
// The operations that must take the same time whatever the size of the shop,
// on the shop and, asked for, on one ten times the full one.
void growth(Suite &suite);
void analyses(Suite &suite);
void backup(Suite &suite);
void start(Suite &suite);
// Ten counters saving at once on a server, beside one.
void counters(Suite &suite);
// The window's thread while a save and a window's opening wait on a dead path.
void waits(Suite &suite);
// Thousands of rounds of a save and the consumption list, and the memory they leave.
void memory(Suite &suite);
void calls(Suite &suite);
// Every report, analysis, printout and export over the whole shop, in its
// window: until its rows show, and the longest hold of the window's thread.
void reportWindows(Suite &suite);
// 包含 on 会员姓名 in the main window: until its whole result shows, and the
// longest hold of the window's thread.
void nameSearches(Suite &suite);
} // namespace Sections

// The probe of nameSearches(), as a process of its own with the main window
// on the shop at ADDRESS: prints each text's time to the whole result, the
// window's longest holds and the rows found, medians of RUNS.
//   clhy_bench --probe-namesearch ADDRESS RUNS TEXT...
namespace NameSearchProbe {
int run(int argc, char *argv[]);
} // namespace NameSearchProbe

// The probe of reportWindows(), as a process of its own with the windows on
// the shop at ADDRESS: prints each report's time until its rows show and the
// window's longest holds, medians of RUNS over the records from FIRST on.
//   clhy_bench --probe-reports ADDRESS RUNS FIRST
namespace ReportsProbe {
// The reports it runs, in the order of its figures.
const QStringList &names();
int run(int argc, char *argv[]);
} // namespace ReportsProbe

// A counter of counters(), as a process of its own: saves consumptions on the
// server at ADDRESS once told "go", and prints each save's time and how long
// it held the writers' turn.
//   clhy_bench --probe-counter ADDRESS SAVES INDEX COUNTERS
namespace CounterProbe {
int run(int argc, char *argv[]);
} // namespace CounterProbe

// The probe of waits(), as a process of its own with a window: prints the
// longest holds of the window's thread (with the window's wait when WAIT is 1).
//   clhy_bench --probe-wait ADDRESS WAIT
namespace WaitProbe {
int run(int argc, char *argv[]);
} // namespace WaitProbe

// The probe of columns(), as a process of its own with the main window on
// the shop at ADDRESS: prints the times and holds of each column's header
// click and Ctrl+End, and of the openings of two lists, medians of RUNS.
//   clhy_bench --probe-columns ADDRESS RUNS
namespace ColumnsProbe {
int run(int argc, char *argv[]);
} // namespace ColumnsProbe

// The probes the start-up section runs as fresh processes of this program.
namespace StartProbe {
// What main() of Cl_HY does once its QApplication is made.
void setUp(QApplication &app);
// Clicks 登录 on `login` ("system" with the empty password, as a new shop
// logs in) and waits in the event loop until the main window's grid has
// painted its member list; false when it never did.
bool logIn(frmLogin *login);
// The program's own start: the login window shown, then logged in as "system"
// and the main window shown with its member list. Prints the times, and the
// longest hold of the window's thread from the click on 登录 to then.
int program(int argc, char *argv[]);
// A bare Qt program that shows one label: the floor of any start.
int bare(int argc, char *argv[]);
// The program's own start on a shop whose indexes it builds first: the
// window that says so shown, then the login window shown. Prints the
// times, and the longest hold of the window's thread until then.
int firstStart(int argc, char *argv[]);
} // namespace StartProbe

// The probe of the memory section, run as a fresh process of this program:
// logged in as "system" (given ADDRESS, as a counter of that server), ROUNDS
// consumptions saved through the 会员消费 window with the main window showing
// the consumption list anew after each; prints the process's footprint every
// few hundred rounds.
//   clhy_bench --probe-window-day ROUNDS [ADDRESS]
namespace WindowDayProbe {
int run(int argc, char *argv[]);
} // namespace WindowDayProbe

// The probe of the calls section, run as a fresh process of this program:
// 100 callers' blocks reach the caller-ID window in one write; prints the
// window's longest pause and the time until all are listed and logged.
namespace CallBurstProbe {
int run(int argc, char *argv[]);
} // namespace CallBurstProbe
