// The program's memory over a working day at the counter: a few thousand
// rounds of a consumption saved and the consumption list shown anew, the
// process's resident memory, the heap in use, its open files and its threads
// noted every few hundred rounds. What a day leaves behind shows as growth
// that does not level off. On the file the same rounds run once more through
// the windows, in a process of their own: the 会员消费 window saving, the main
// window showing the list anew.

#include "listscreen.h"
#include "saleentries.h"
#include "suite.h"

#include "login/frmlogin.h"
#include "mainwindow/frmmain.h"
#include "mainwindow/listqueries.h"
#include "sales/salesadd.h"

#include "shared/data/state/appstate.h"
#include "shared/data/sessions/database.h"
#include "shared/data/schema/drivesettings.h"
#include "shared/ui/appsetup.h"
#include "shared/ui/messages.h"
#include "shared/ui/productpicktarget.h"
#include "shared/ui/windowregistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>

#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <optional>
#include <unistd.h>

using namespace Bench;

namespace {

struct Footprint
{
    double residentMb = 0;
    double heapMb = 0; // what malloc has handed out and not taken back
    int files = 0;
    int threads = 0;
};

Footprint footprint()
{
    Footprint f;
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (statm.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> pages = statm.readAll().split(' ');
        if (pages.size() > 1)
            f.residentMb = pages.at(1).toDouble() * double(::sysconf(_SC_PAGESIZE)) / 1048576.0;
    }
    f.heapMb = double(::mallinfo2().uordblks) / 1048576.0;
    f.files = int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
    f.threads = int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
    return f;
}

int roundsOf(const Suite &suite)
{
    return suite.runs <= 1 ? 12 : 3000;
}

// Noted often while the caches fill, then every 500 rounds.
QList<int> notedRounds(int rounds)
{
    QList<int> noted = {0, 50, 100, 250};
    for (int n = 500; n <= rounds; n += 500)
        noted << n;
    noted.removeIf([rounds](int n) { return n > rounds; });
    if (noted.last() != rounds)
        noted << rounds;
    return noted;
}

Table footprintTable(const QString &title, const QString &note)
{
    return Table(title,
                 {QStringLiteral("rounds"), QStringLiteral("resident MB"), QStringLiteral("since the row before"),
                  QStringLiteral("heap in use MB"), QStringLiteral("open files"), QStringLiteral("threads")},
                 note + QStringLiteral(" The process as it stands after the rounds. *Heap in use*: what the C library "
                                       "has handed out and not taken back."));
}

void addFootprint(Table &table, int round, const Footprint &now, const std::optional<Footprint> &before)
{
    table.add({QString::number(round), ms(now.residentMb), before ? ms(now.residentMb - before->residentMb) : QString(),
               ms(now.heapMb), QString::number(now.files), QString::number(now.threads)});
}

// Answers every box as its default button would, counting the failures said.
class QuietBoxes final : public Messages::Service
{
public:
    Messages::Answer show(QWidget *, const Messages::Box &box) override
    {
        if (box.icon == Messages::Icon::Critical)
            ++failures;
        return box.buttons == Messages::Buttons::YesNo ? Messages::Answer::Yes : Messages::Answer::Ok;
    }
    int failures = 0;
};

void say(int round, const Footprint &f)
{
    std::printf("at %d %.3f %.3f %d %d\n", round, f.residentMb, f.heapMb, f.files, f.threads);
    std::fflush(stdout);
}

// The window probe's rounds, from its output; nothing when it failed. On a
// server, the probe works on it as a counter does.
std::optional<QList<std::pair<int, Footprint>>> windowRounds(const Suite &suite, int rounds)
{
    QProcess p;
    QStringList args{QStringLiteral("--probe-window-day"), QString::number(rounds)};
    if (suite.onServer)
        args << appState().ConnectionString;
    suite.startProbe(p, args);
    if (!p.waitForFinished(1800000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    QList<std::pair<int, Footprint>> out;
    for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> w = line.split(' ');
        if (w.size() == 6 && w.at(0) == "at")
            out.append({w.at(1).toInt(), Footprint{w.at(2).toDouble(), w.at(3).toDouble(), w.at(4).toInt(), w.at(5).toInt()}});
    }
    return out;
}

} // namespace

namespace WindowDayProbe {

int run(int argc, char *argv[])
{
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 0;
    AppSetup::chooseSystemLocale();
    QApplication app(argc, argv);
    StartProbe::setUp(app);
    // A counter of a shop on a server, as 联网设置 makes one.
    if (argc > 3 && !DriveInfo::write(Db::local(), {{QStringLiteral("WorkModel"), QStringLiteral("1")},
                                                    {QStringLiteral("WorkPath"), QString::fromLocal8Bit(argv[3])}}))
        return 1;
    auto boxes = std::make_unique<QuietBoxes>();
    QuietBoxes *said = boxes.get();
    Messages::install(std::move(boxes));
    // "system" with the empty password, as a new shop logs in.
    WindowRegistry::open<frmLogin>();
    frmLogin *login = WindowRegistry::find<frmLogin>();
    if (!login)
        return 1;
    if (!StartProbe::logIn(login))
        return 1;
    Db::Connection db = Db::inUse();
    const QList<SaleEntries::Member> members = SaleEntries::sampleMembers(db, 200);
    const QStringList products = SaleEntries::productNames(db, 200);
    if (members.isEmpty() || products.isEmpty() || rounds <= 0)
        return 1;
    const QList<int> noted = notedRounds(rounds);
    for (int i = 0; i <= rounds; ++i) {
        if (noted.contains(i))
            say(i, footprint());
        if (i == rounds)
            break;
        appState().CurrentRecordId = {RecordKind::Member, qint32(members.at(i % members.size()).id)};
        QPointer<SalesAdd> dialog = WindowRegistry::open<SalesAdd>();
        if (!dialog)
            return 1;
        dialog->findChild<QLineEdit *>(QStringLiteral("SelIndex"))->setText(QStringLiteral("0"));
        dialog->AddPickedProduct({products.at(i % products.size()), QString(), QStringLiteral("30"), QStringLiteral("28"),
                                  QStringLiteral("1")});
        dialog->findChild<QLineEdit *>(QStringLiteral("num_0"))->setText(QStringLiteral("1"));
        dialog->findChild<QCheckBox *>(QStringLiteral("ckflag"))->setChecked(false);
        dialog->save();
        if (dialog)
            dialog->close(); // a failed save keeps its window
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::fprintf(stderr, "  %d failures said\n", said->failures);
    // Ends at once: the close sequence would ask about the backup.
    std::_Exit(said->failures > 0 ? 1 : 0);
}

} // namespace WindowDayProbe

namespace Sections {

void memory(Suite &suite)
{
    Db::Connection db = Db::inUse();
    const QList<SaleEntries::Member> members = SaleEntries::sampleMembers(db, 200);
    const QStringList products = SaleEntries::productNames(db, 200);
    const Shop::Operator &op = Shop::operatorWithScope(1);
    const ListQuery list = ListQueries::list(ListMode::Sales, Shop::rightsOf(op), op.name);
    ListModel model;
    const int rounds = roundsOf(suite);
    const QList<int> noted = notedRounds(rounds);
    Table table = footprintTable(QStringLiteral("Memory over a working day"),
                                 QStringLiteral("A round: a consumption of 10 lines saved, then the consumption list shown "
                                                "anew as the main window shows it (its first page, the rest of its keys "
                                                "read on a connection of their own)."));
    suite.progress(QStringLiteral("%1 rounds of a save and the consumption list").arg(rounds));
    int failed = 0;
    const auto roundAt = [&](int i) {
        const SaleEntry e = SaleEntries::tenLines(members.at(i % members.size()), products, i);
        if (SaleRecord::save(db, e, QStringLiteral("李娜"), QDateTime::currentDateTime()).outcome != SaleSaved::Outcome::Saved)
            ++failed;
        ListScreen::open(model, ListMode::Sales, list);
        QCoreApplication::processEvents();
        model.completeNow();
    };
    std::optional<Footprint> before;
    for (int i = 0; i <= rounds; ++i) {
        if (noted.contains(i)) {
            const Footprint now = footprint();
            addFootprint(table, i, now, before);
            before = now;
        }
        if (i < rounds)
            roundAt(i);
    }
    if (failed > 0)
        suite.progress(QStringLiteral("%1 saves failed").arg(failed));
    suite.tables << table;

    Table windows = footprintTable(QStringLiteral("Memory over a working day, through the windows"),
                                   QStringLiteral("This program started again as the program starts (on a server as "
                                                  "a counter of it), logged in as \"system\"; a round: the 会员消费 window opened for a member, a product "
                                                  "line picked, 保存 (no receipt printed), the window gone and the main "
                                                  "window showing the consumption list anew."));
    suite.progress(QStringLiteral("%1 rounds through the windows").arg(rounds));
    const auto seen = windowRounds(suite, rounds);
    if (!seen) {
        windows.add({QStringLiteral("failed")});
    } else {
        std::optional<Footprint> last;
        for (const auto &[round, now] : *seen) {
            addFootprint(windows, round, now, last);
            last = now;
        }
    }
    suite.tables << windows;
}

} // namespace Sections
