// The program's memory over a working day at the counter: a few thousand
// rounds of a consumption saved and the consumption list shown anew, the
// process's resident memory, the heap in use, its open files and its threads
// noted every few hundred rounds. What a day leaves behind shows as growth
// that does not level off.

#include "listscreen.h"
#include "saleentries.h"
#include "suite.h"

#include "mainwindow/listqueries.h"

#include "shared/data/database.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>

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

} // namespace

namespace Sections {

void memory(Suite &suite)
{
    Db::Connection db = Db::inUse();
    const QList<SaleEntries::Member> members = SaleEntries::sampleMembers(db, 200);
    const QStringList products = SaleEntries::productNames(db, 200);
    const Shop::Operator &op = Shop::operatorWithScope(1);
    const ListQuery list = ListQueries::list(ListMode::Sales, Shop::rightsOf(op), op.name);
    ListModel model;
    const int rounds = suite.runs <= 1 ? 12 : 3000;
    // Noted often while the caches fill, then every 500 rounds.
    QList<int> noted = {0, 50, 100, 250};
    for (int n = 500; n <= rounds; n += 500)
        noted << n;
    noted.removeIf([rounds](int n) { return n > rounds; });
    if (noted.last() != rounds)
        noted << rounds;
    Table table(QStringLiteral("Memory over a working day"),
                {QStringLiteral("rounds"), QStringLiteral("resident MB"), QStringLiteral("since the row before"),
                 QStringLiteral("heap in use MB"), QStringLiteral("open files"), QStringLiteral("threads")},
                QStringLiteral("A round: a consumption of 10 lines saved, then the consumption list shown anew as the main "
                               "window shows it (its first page, the rest of its keys read on a connection of their own). "
                               "The process as it stands after the rounds. *Heap in use*: what the C library has handed "
                               "out and not taken back."));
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
            table.add({QString::number(i), ms(now.residentMb), before ? ms(now.residentMb - before->residentMb) : QString(),
                       ms(now.heapMb), QString::number(now.files), QString::number(now.threads)});
            before = now;
        }
        if (i < rounds)
            roundAt(i);
    }
    if (failed > 0)
        suite.progress(QStringLiteral("%1 saves failed").arg(failed));
    suite.tables << table;
}

} // namespace Sections
