// The member-number and caller-number lookups, and the three writes: a
// consumption of 10 lines (alone, and followed by the consumption list shown
// anew), a recharge, the deletion of a member with all his records; each
// against the same statements run straight through the database's library.
// On a server, the consumption saves alone.

#include "listscreen.h"
#include "saleentries.h"
#include "servershop.h"
#include "suite.h"

#include "callerid/callerlookup.h"
#include "callerid/incomingcall.h"
#include "mainwindow/listqueries.h"
#include "mainwindow/memberlookup.h"
#include "mainwindow/recorddeletion.h"
#include "sales/recharge.h"
#include "sales/salerecord.h"

#include "shared/data/sessions/database.h"
#include "shared/data/saves/storedsums.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QRandomGenerator>

#include <functional>

using namespace Bench;
using namespace SaleEntries;

namespace {

// The lock the raw side's server transactions take, as the program's saves
// take theirs: one writer at a time.
constexpr qint64 rawWriterLock = 0x436c48590b01;

// A transaction that reads before it writes, as the program begins one: the
// write lock at its start on the file, a writer's turn on the server.
bool rawBeginImmediate(RawDatabase &raw, bool server)
{
    if (!server)
        return raw.exec({QStringLiteral("BEGIN IMMEDIATE"), {}});
    return raw.exec({QStringLiteral("BEGIN"), {}})
           && raw.rows({QStringLiteral("select pg_advisory_xact_lock(?)"), {rawWriterLock}}) == 1;
}

// An insert; the server tells the new row's key only when asked, as the
// program asks for it.
bool rawInsert(RawDatabase &raw, bool server, const BoundSql &sql, const char *key)
{
    if (!server)
        return raw.exec(sql);
    return raw.rows({sql.sql + QStringLiteral(" returning ") + QLatin1String(key), sql.values}) == 1;
}

// "`column` = ?", letter case included: the server's texts ignore case by their type.
QString exactlyEquals(bool server, const char *column)
{
    return server ? QStringLiteral("(cast(%1 as text) collate \"C\") = ?").arg(QLatin1String(column))
                  : QStringLiteral("%1 = ? collate binary").arg(QLatin1String(column));
}

// A stored sum moved as the program moves it: the update that holds the
// range in its own condition (the check runs only when it moves nothing).
bool rawMove(RawDatabase &raw, const char *table, const QList<StoredSums::Change> &changes, const BoundSql &where)
{
    return raw.exec(StoredSums::statements(*Schema::mainTable(QLatin1String(table)), changes, where).update);
}

// The statements of a consumption save, as the program runs them, for the
// raw side; `server`: in the server's forms.
bool rawSale(RawDatabase &raw, bool server, const SaleEntry &e, qint64 member, const QString &key)
{
    const QString date = e.date.toString(QStringLiteral("yyyy-MM-dd"));
    bool ok = rawBeginImmediate(raw, server)
              && raw.rows({QStringLiteral("select count(*) from company where HY_ID = ?"), {member}}) >= 0
              && raw.rows({QStringLiteral("select count(*) from sales where indexflag = ?"), {key}}) >= 0
              // The counter's next number, one no consumption holds.
              && raw.rows({QStringLiteral("select Today, LSH, NoTitle from JSQ order by id"), {}}) >= 0
              && raw.rows({QStringLiteral("select count(*) from sales where Sal_NO = ? and Sal_ID <> ?"), {e.number, 0}}) >= 0
              && raw.exec({QStringLiteral("update JSQ set LSH = coalesce(LSH, 0) + ? where id = (select min(id) from JSQ)"), {1}})
              && rawInsert(raw, server,
                           {QStringLiteral("insert into sales (companyid, Sal_NO, Sal_date, Sal_ZJE, Sal_SKJE, Sal_ZHJE,"
                                           " field1, Sal_CS, sal_gk, indexflag, sal_CZZ) values (?, ?, ?, ?, ?, ?, ?, ?,"
                                           " ?, ?, ?)"),
                            {member, e.number, date, 300.0, 280.0, 252.0, 0.0, 0.0, QStringLiteral("0"), key,
                             QStringLiteral("李娜")}},
                           "Sal_ID");
    for (int i = 0; ok && i < e.lines.size(); ++i) {
        ok = rawInsert(raw, server,
                       {QStringLiteral("insert into SalesMX (productname, companyid, price, Yfprice, zk, num, unitprice,"
                                       " jifen, salesdate, indexflag) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                        {e.lines.at(i).product, member, 30.0, 28.0, 90.0, 1.0, 25.2, 3.0, date, key}},
                       "id")
             && rawMove(raw, "product", {{QStringLiteral("kcl"), QString(), {QStringLiteral("coalesce(kcl, 0) + ?"), {-1.0}}}},
                        {exactlyEquals(server, "product"), {e.lines.at(i).product}});
    }
    const QString cardKind = server ? QStringLiteral("(cast(HY_KLX as text) collate \"C\")") : QStringLiteral("HY_KLX collate binary");
    return ok && raw.rows({QStringLiteral("select isJiFen, JFDW, CCK from setJiFen order by id"), {}}) >= 0
           && rawMove(raw, "company",
                      {{QStringLiteral("HY_ZJE"), QString(), {QStringLiteral("coalesce(HY_ZJE, 0) + ?"), {252}}},
                       {QStringLiteral("HY_YE"), QString(),
                        {QStringLiteral("case when %1 = ? then coalesce(HY_YE, 0) - ? else HY_YE end").arg(cardKind),
                         {QStringLiteral("储值卡"), 252}}},
                       {QStringLiteral("HY_CS"), QString(),
                        {QStringLiteral("case when %1 = ? then coalesce(HY_CS, 0) - ? else HY_CS end").arg(cardKind),
                         {QStringLiteral("计次卡"), 0}}},
                       {QStringLiteral("HY_JF"), QString(), {QStringLiteral("coalesce(HY_JF, 0) + ? - ?"), {25, 0}}}},
                      {QStringLiteral("HY_ID = ?"), {member}})
           && raw.rows({QStringLiteral("select * from DriveInfo order by id"), {}}) >= 0
           && raw.rows({QStringLiteral("select HY_Mobil, HY_DH, HY_DZ, HY_YE, HY_JF from company where HY_ID = ?"), {member}}) >= 0
           && raw.exec({QStringLiteral("COMMIT"), {}});
}

bool rawRecharge(RawDatabase &raw, qint64 member)
{
    const QString day = Shop::lastDay().toString(QStringLiteral("yyyy-MM-dd"));
    const QString expiry = Shop::lastDay().addYears(1).toString(QStringLiteral("yyyy-MM-dd"));
    return raw.exec({QStringLiteral("BEGIN IMMEDIATE"), {}})
           && raw.rows({QStringLiteral("select count(*) from company where HY_ID = ?"), {member}}) >= 0
           && raw.exec({QStringLiteral("insert into charge (chr_time, companyid, chr_JE, chr_SJE, HY_KLX, Chr_times,"
                                       " Chr_Stimes, Chr_JF, DQtime, Chr_CZZ, description, GK) values (?, ?, ?, ?, ?, ?,"
                                       " ?, ?, ?, ?, ?, ?)"),
                        {day, member, 500, 50, QStringLiteral("储值卡"), 0, 0, 50, expiry, QStringLiteral("李娜"),
                         QString(), QStringLiteral("0")}})
           && raw.rows({QStringLiteral("select isJiFen, JFDW, CCK from setJiFen order by id"), {}}) >= 0
           && raw.exec({QStringLiteral("update company set HY_KLX = ?, HY_YE = coalesce(HY_YE, 0) + ?,"
                                       " HY_CS = coalesce(HY_CS, 0) + ?, HY_JF = coalesce(HY_JF, 0) + ?, HY_DQRQ = ?"
                                       " where HY_ID = ?"),
                        {QStringLiteral("储值卡"), 550, 0, 100, expiry, member}})
           && raw.exec({QStringLiteral("COMMIT"), {}});
}

bool rawDeletion(RawDatabase &raw, qint64 member)
{
    bool ok = raw.exec({QStringLiteral("BEGIN"), {}})
              && raw.rows({QStringLiteral("select * from company where HY_ID = ?"), {member}}) >= 0
              && raw.exec({QStringLiteral("delete from company where HY_ID = ?"), {member}});
    for (const char *table : {"charge", "KH_ACT", "chance", "chanceMX", "sales", "SalesMX", "service"}) {
        ok = ok && raw.exec({QStringLiteral("delete from %1 where companyid = ?").arg(QLatin1String(table)), {member}});
    }
    return ok && raw.exec({QStringLiteral("COMMIT"), {}});
}

// Times `program` and `raw` alternately over `runs` rounds; each gets the
// round's number, so that each can work on other rows, and says whether it
// succeeded. `between` runs untimed after each round. Medians; failed where
// a round failed.
template<typename P, typename R>
std::pair<double, double> alternate(int runs, P program, R raw, const std::function<void()> &between = {})
{
    QList<double> p, r;
    for (int i = 0; i <= runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        const double rawMs = raw(i) ? clock.nsecsElapsed() / 1e6 : failed;
        clock.start();
        const double programMs = program(i) ? clock.nsecsElapsed() / 1e6 : failed;
        if (between)
            between();
        if (i > 0 || isFailed(rawMs) || isFailed(programMs)) { // the first round warms up
            p << programMs;
            r << rawMs;
        }
    }
    return {median(p), median(r)};
}

// A table's row: what, the program's time, the raw time, what the raw side
// runs, the target.
using AddRow = std::function<void(const QString &, double, double, const QString &, const Target &)>;

// A row added to `table`, its verdict counted.
AddRow rowsOf(Suite &suite, Table &table)
{
    return [&suite, &table](const QString &what, double program, double raw, const QString &rawIs, const Target &target) {
        table.add({what, ms(program), ms(raw), ratio(program, raw), rawIs, target.text(), suite.judge(target, program, raw)});
    };
}

QStringList writeHeaders()
{
    return {QStringLiteral("operation"), QStringLiteral("program"), QStringLiteral("raw"), QStringLiteral("ratio"),
            QStringLiteral("raw is"),    QStringLiteral("target"),  QString()};
}

// A consumption of 10 lines saved, alone and followed by the consumption
// list's first screen, each against the same statements run directly.
void timeSaleSaves(Suite &suite, Db::Connection db, const QList<Member> &members, const QStringList &products, int writes,
               const AddRow &add)
{
    const bool server = suite.onServer;
    suite.progress(QStringLiteral("consumption save"));
    {
        const auto [program, raw] = alternate(
            writes,
            [&](int i) {
                const SaleEntry e = tenLines(members.at((2 * i) % members.size()), products, i);
                return SaleRecord::save(db, e, QStringLiteral("李娜"), QDateTime::currentDateTime()).outcome
                       == SaleSaved::Outcome::Saved;
            },
            [&](int i) {
                const Member &m = members.at((2 * i + 1) % members.size());
                return rawSale(*suite.raw, server, tenLines(m, products, i), m.id, QStringLiteral("bench%1").arg(i));
            });
        if (isFailed(raw))
            suite.progress(QStringLiteral("a consumption save failed: ") + suite.raw->lastError());
        add(QStringLiteral("consumption save: 10 lines with stock, member and counter"), program, raw,
            QStringLiteral("the same statements in one transaction"), Target::millis(5));
    }

    suite.progress(QStringLiteral("consumption save and the consumption list"));
    {
        // As at the counter: the sale saved, then the consumption list shown
        // anew. The next sale comes once the list knows its count, as a
        // customer's sale takes longer than that.
        const Shop::Operator &op = Shop::operatorWithScope(1);
        const ListQuery list = ListQueries::list(ListMode::Sales, Shop::rightsOf(op), op.name);
        const BoundSql firstPage = ListScreen::firstPage(list);
        ListModel model;
        const auto [program, raw] = alternate(
            qMin(writes, 40),
            [&](int i) {
                const SaleEntry e = tenLines(members.at((2 * i) % members.size()), products, i);
                const bool saved = SaleRecord::save(db, e, QStringLiteral("李娜"), QDateTime::currentDateTime()).outcome
                                   == SaleSaved::Outcome::Saved;
                return ListScreen::open(model, ListMode::Sales, list) && saved;
            },
            [&](int i) {
                const Member &other = members.at((2 * i + 1) % members.size());
                return rawSale(*suite.raw, server, tenLines(other, products, i), other.id,
                               QStringLiteral("benchlist%1").arg(i))
                       && suite.raw->rows(firstPage) >= 0;
            },
            [&] {
                // As in the window: the rest of the keys read on a connection
                // of their own, not on the one the next sale is saved on.
                QCoreApplication::processEvents();
                model.completeNow();
            });
        if (isFailed(raw))
            suite.progress(QStringLiteral("a consumption save failed: ") + suite.raw->lastError());
        add(QStringLiteral("consumption save, then the consumption list's first screen"), program, raw,
            QStringLiteral("the save's statements, then the list's first-page statement"), Target::ratio(1.5));
    }
}

} // namespace

namespace Sections {

void lookupsAndWrites(Suite &suite)
{
    Db::Connection db = Db::inUse();
    Table table(QStringLiteral("Lookups and writes"), writeHeaders(),
                QStringLiteral("Milliseconds, median of the runs. Writes commit to the file in rollback-journal mode, "
                               "as the program keeps it."));
    const AddRow add = rowsOf(suite, table);

    const int lookups = suite.runsFor(0.05);
    const QList<Member> members = sampleMembers(db, qMax(lookups, 10));
    suite.progress(QStringLiteral("member-number lookup"));
    {
        int i = 0, j = 0;
        const double program = timeMedian(lookups, [&] {
            QString error;
            MemberLookup::find(db, members.at(i++ % members.size()).number, &error);
            return error.isEmpty();
        });
        const double raw = timeMedian(lookups, [&] {
            return suite.raw->rows({QStringLiteral("select HY_ID from company where HY_NO = ? order by HY_ID limit 1"),
                                    {members.at(j++ % members.size()).number}})
                   >= 0;
        });
        add(QStringLiteral("member-number lookup (a typed number → member)"), program, raw,
            QStringLiteral("the same statement"), Target());
    }

    suite.progress(QStringLiteral("caller-number lookup"));
    // Callers: members' mobiles, members' landlines without the area code,
    // and strangers; a third each.
    QStringList callers;
    QRandomGenerator rng(7);
    for (const Member &m : members) {
        callers << (m.mobile.isEmpty() ? QStringLiteral("13912345678") : m.mobile);
        callers << (m.landline.isEmpty() ? QStringLiteral("87654321") : m.landline);
        callers << QStringLiteral("1351234%1").arg(rng.bounded(10000), 4, 10, QLatin1Char('0'));
    }
    {
        int i = 0, j = 0;
        const double program = timeMedian(lookups, [&] {
            QString error;
            CallerLookup::memberFor(db, callers.at(i++ % callers.size()), &error);
            return error.isEmpty();
        });
        const double raw = timeMedian(lookups, [&] {
            const QString n = callers.at(j++ % callers.size());
            return suite.raw->rows({QStringLiteral("select c.HY_ID, c.HY_XM from CL_PhoneKey k join company c on c.HY_ID = k.HY_ID"
                                                   " where k.digits >= ? and k.digits < ? order by c.HY_ID limit 1"),
                                    {n, n + QLatin1Char(':')}})
                   >= 0;
        });
        add(QStringLiteral("caller-number lookup (a ring's number → member)"), program, raw,
            QStringLiteral("the same indexed statement"), Target::millis(2));
        // The containment scan the keys replace, for comparison.
        const double scan = timeMedian(qMin(lookups, 5), [&] {
            const QString n = callers.at(j++ % callers.size());
            return suite.raw->rows({QStringLiteral("select HY_ID, HY_XM from company where instr(HY_DH, ?) > 0 or instr(HY_Mobil, ?) > 0"
                                                   " order by HY_ID limit 1"),
                                    {n, n}})
                   >= 0;
        });
        table.add({QStringLiteral("(for comparison: the containment scan the phone keys replace)"), QStringLiteral("–"),
                   ms(scan), QStringLiteral("–"), QStringLiteral("`instr` over every member"), QStringLiteral("–"),
                   QStringLiteral("–")});
    }

    const int writes = suite.runsFor(5);
    suite.progress(QStringLiteral("a ring"));
    {
        int i = 0;
        const double program = timeMedian(writes, [&] {
            const IncomingCall::Outcome call = IncomingCall::handle(db, callers.at(i++ % callers.size()),
                                                                    QStringLiteral("李娜"), QDateTime::currentDateTime());
            return call.handled && call.readError.isEmpty() && call.logged.ok();
        });
        int j = 0;
        const double raw = timeMedian(writes, [&] {
            const QString n = callers.at(j++ % callers.size());
            return suite.raw->rows({QStringLiteral("select * from DriveInfo order by id"), {}}) >= 0
                   && suite.raw->rows({QStringLiteral("select c.HY_ID, c.HY_XM from CL_PhoneKey k join company c on c.HY_ID = k.HY_ID"
                                                      " where k.digits >= ? and k.digits < ? order by c.HY_ID limit 1"),
                                       {n, n + QLatin1Char(':')}})
                          >= 0
                   && suite.raw->exec({QStringLiteral("insert into CL_Cidlist (DateTime, CallerID, UserNO, CidName, Contant, WavFile)"
                                                      " values (?, ?, ?, ?, '', '')"),
                                       {QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), n,
                                        QStringLiteral("会员"), QStringLiteral("李娜")}});
        });
        add(QStringLiteral("a ring handled: number cleaned, looked up, call logged"), program, raw,
            QStringLiteral("settings read, the lookup, the log insert"), Target());
    }

    const QStringList products = productNames(db, 200);
    timeSaleSaves(suite, db, members, products, writes, add);

    suite.progress(QStringLiteral("recharge"));
    {
        const auto [program, raw] = alternate(
            writes,
            [&](int i) {
                RechargeEntry e;
                e.memberId = QString::number(members.at((2 * i) % members.size()).id);
                e.cardKind = QStringLiteral("储值卡");
                e.date = Shop::lastDay();
                e.expiry = Shop::lastDay().addYears(1);
                e.amount = QStringLiteral("500");
                e.bonusAmount = QStringLiteral("50");
                e.bonusPoints = QStringLiteral("50");
                return Recharge::save(db, e, QStringLiteral("李娜")).outcome == Recharge::Saved::Outcome::Saved;
            },
            [&](int i) { return rawRecharge(*suite.raw, members.at((2 * i + 1) % members.size()).id); });
        if (isFailed(raw))
            suite.progress(QStringLiteral("a recharge failed: ") + suite.raw->lastError());
        add(QStringLiteral("recharge"), program, raw, QStringLiteral("the same statements in one transaction"), Target());
    }

    suite.progress(QStringLiteral("member deletion"));
    {
        // Members from the far end of the sample, so that the other writes' members stay.
        const qsizetype last = members.size() - 1;
        const auto [program, raw] = alternate(
            qMin(writes, int(members.size() / 4)),
            [&](int i) {
                return RecordDeletion::remove(db, ListMode::Members, members.at(last - 2 * i).id).status
                       == RecordDeletion::Outcome::Deleted;
            },
            [&](int i) { return rawDeletion(*suite.raw, members.at(last - 2 * i - 1).id); });
        if (isFailed(raw))
            suite.progress(QStringLiteral("a deletion failed: ") + suite.raw->lastError());
        add(QStringLiteral("deletion of a member with all his records"), program, raw,
            QStringLiteral("the same statements in one transaction"), Target());
    }
    suite.tables << table;
}

void saleSaves(Suite &suite)
{
    Db::Connection db = Db::inUse();
    // The server as started for the run: its durable defaults, or no waiting for the disk.
    const bool durable = ServerShop::durable(db);
    Table table(QStringLiteral("Consumption save"), writeHeaders(),
                QStringLiteral("Milliseconds, median of the runs, the program and the raw side timed in turn. Each "
                               "save takes the writers' turn the program's saves take on a server; ")
                    + (durable ? QStringLiteral("the server keeps its durable defaults and waits for the disk at each "
                                                "commit (fsync and synchronous_commit on), as a shop's server does.")
                               : QStringLiteral("the throwaway server does not wait for the disk at a commit (fsync "
                                                "off).")));
    const int writes = suite.runsFor(5);
    timeSaleSaves(suite, db, sampleMembers(db, qMax(2 * writes + 2, 10)), productNames(db, 200), writes,
                  rowsOf(suite, table));
    suite.tables << table;
}

} // namespace Sections
