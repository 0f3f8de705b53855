#include "shared/data/sessions/database.h"
#include "shared/data/aside/snapshotmodel.h"

#include "support/readfailure.h"
#include "support/testengines.h"
#include "support/testenvironment.h"

#include <QFile>
#include <QSet>
#include <QSignalSpy>
#include <QSqlError>
#include <QTest>

static const TableDef numbers{QStringLiteral("numbers"), {col("id", ColumnKind::AutoKey), col("n", ColumnKind::Integer)}};
// Records of owners, as a list's records are its members'.
static const TableDef owners{QStringLiteral("owners"), {col("id", ColumnKind::AutoKey), col("name", ColumnKind::Text)}};
static const TableDef owned{QStringLiteral("owned"),
                            {col("id", ColumnKind::AutoKey), col("owner", ColumnKind::Integer), col("n", ColumnKind::Integer)},
                            {index("owned_owner", {"owner"})}};
static const TableDef kinds{QStringLiteral("kinds"),
                            {col("id", ColumnKind::AutoKey), col("i", ColumnKind::Integer), col("r", ColumnKind::Real),
                             col("m", ColumnKind::Money), col("t", ColumnKind::Text), col("b", ColumnKind::Text),
                             col("e", ColumnKind::Text)}};

// Counts what it is asked to show.
class CountingModel : public SnapshotModel
{
public:
    mutable int shown = 0;

protected:
    QVariant display(int, const QVariant &stored) const override
    {
        ++shown;
        return stored.toString() + QStringLiteral("!");
    }
};

class TestSnapshotModel : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    Db::Connection db;
    const int total = 600;

    static ListQuery query(const BoundSql &where = {}, const QString &order = QStringLiteral("n desc"))
    {
        return {QStringLiteral("id, n"), QStringLiteral("numbers"), where, order, QStringLiteral("id")};
    }
    static ListQuery byKey(const BoundSql &where = {}) { return query(where, QStringLiteral("id desc")); }

    // The database stops answering, as a stopped server or a damaged file.
    void stopAnswering()
    {
        if (TestEngines::onServer()) {
            const QString name = db.databaseName();
            QVERIFY(TestServer::closeToSessions(name));
        } else {
            QFile file(db.databaseName());
            QVERIFY(file.open(QIODevice::ReadWrite));
            const qint64 size = file.size();
            QVERIFY(file.write(QByteArray(size, 'x')) == size);
        }
    }

    // A second connection stands in for another workstation; it does not
    // wait for locks, so a list holding the file open would make it fail.
    void writeFromAnotherWorkstation(const QString &sql)
    {
        {
            const Db::Connection other = db.another();
            QVERIFY(other.isValid());
            Db::Query q(other);
            QVERIFY(q.exec(TestEngines::onServer() ? QStringLiteral("begin") : QStringLiteral("begin immediate")));
            QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
            QVERIFY2(q.exec(QStringLiteral("commit")), qPrintable(q.lastError().text()));
        }
    }

private slots:
    void initTestCase_data() { TestEngines::addRows(); }
    void init()
    {
        if (TestEngines::skipUnavailable())
            return;
        env = std::make_unique<TestEnvironment>();
        db = env->scratchDatabase(TestEngines::current(), {numbers, kinds, owners, owned});
        Db::Transaction t(db);
        Db::Query q(db);
        QVERIFY(q.prepare(QStringLiteral("insert into numbers (n) values (?)")));
        for (int i = 0; i < total; ++i) {
            q.addBindValue(i);
            QVERIFY(q.exec());
        }
        QVERIFY(t.commit());
    }
    void cleanup()
    {
        db = Db::Connection();
        env.reset();
    }

    void rowsAcrossPagesInTheListsOrder()
    {
        SnapshotModel model;
        QVERIFY(model.setQuery(db, query({QStringLiteral("n >= ?"), {0}})));
        QCOMPARE(model.rowCount(), total);
        QCOMPARE(model.columnCount(), 2);
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("n"));
        // Out of order, across page boundaries, and back again.
        for (int row : {599, 0, 63, 64, 65, 255, 256, 257, 511, 512, 3, 599}) {
            QCOMPARE(model.index(row, 1).data().toInt(), total - 1 - row);
            QCOMPARE(model.keyAt(row), qint64(total - row));
        }
        QVERIFY(!model.index(total, 1).data().isValid());
        QCOMPARE(model.keyAt(total), 0);
    }

    void anotherWorkstationCanWriteWhileTheListIsShown()
    {
        SnapshotModel model;
        QVERIFY(model.setQuery(db, query({}, QStringLiteral("id"))));
        QCOMPARE(model.index(300, 1).data().toInt(), 300);
        writeFromAnotherWorkstation(QStringLiteral("insert into numbers (n) values (1000)"));
    }

    void theListKeepsItsRowsWhateverOthersWrite()
    {
        SnapshotModel model;
        QVERIFY(model.setQuery(db, query()));
        QCOMPARE(model.index(0, 1).data().toInt(), total - 1);
        writeFromAnotherWorkstation(QStringLiteral("insert into numbers (n) values (5000)"));
        writeFromAnotherWorkstation(QStringLiteral("update numbers set n = n + 10000 where n < 10"));
        writeFromAnotherWorkstation(QStringLiteral("delete from numbers where n between 100 and 109"));

        // Every row of the snapshot once, in its place; a new row stays out,
        // a changed row shows its new values, a deleted row shows empty.
        QCOMPARE(model.rowCount(), total);
        QSet<qint64> keys;
        for (int r = 0; r < model.rowCount(); ++r)
            keys.insert(model.keyAt(r));
        QCOMPARE(keys.size(), total);
        QCOMPARE(model.index(total - 1, 1).data().toInt(), 10000);
        QVERIFY(!model.index(total - 1 - 105, 1).data().isValid());
        QCOMPARE(model.keyAt(total - 1 - 105), qint64(106));
        QCOMPARE(model.index(total - 1 - 110, 1).data().toInt(), 110);
    }

    // A view asks for a cell on every paint; what it shows is made once.
    void eachCellIsShownAsMadeOnce()
    {
        CountingModel model;
        QVERIFY(model.setQuery(db, query()));
        for (int paint = 0; paint < 3; ++paint) {
            QCOMPARE(model.index(5, 1).data().toString(), QStringLiteral("%1!").arg(total - 1 - 5));
            QCOMPARE(model.index(6, 1).data().toString(), QStringLiteral("%1!").arg(total - 1 - 6));
        }
        QCOMPARE(model.shown, 2);
        // The stored value itself is never shown text.
        QCOMPARE(model.index(5, 1).data(Qt::EditRole).toInt(), total - 1 - 5);
        QCOMPARE(model.shown, 2);
        // A page read again is shown anew.
        QVERIFY(model.setQuery(db, query()));
        model.index(5, 1).data();
        QCOMPARE(model.shown, 3);
    }

    // Values come as the SQL driver gives them: a whole number, a number,
    // an amount, a text, a blob (a text on a server), null; a number never
    // as a text nor a text as a number.
    void valuesAsTheDriverGivesThem()
    {
        Db::Query insert(db);
        QVERIFY(insert.exec(TestEngines::onServer()
                                ? QStringLiteral("insert into kinds (i, r, m, t, b, e) values (7, 2.5, 3.25, '张三', 'x?y', null)")
                                : QStringLiteral("insert into kinds (i, r, m, t, b, e) values (7, 2.5, 3.25, '张三', x'00ff', null)")));
        Db::Query read(db);
        QVERIFY(read.exec(QStringLiteral("select id, i, r, m, t, b, e from kinds")) && read.next());
        SnapshotModel model;
        QVERIFY(model.setQuery(db, {QStringLiteral("id, i, r, m, t, b, e"), QStringLiteral("kinds"), {},
                                    QStringLiteral("id"), QStringLiteral("id")}));
        for (int c = 0; c < 7; ++c) {
            const QVariant value = model.index(0, c).data(Qt::EditRole);
            // A server's driver gives a whole number of 64 bits unsigned when
            // it is not negative; a list keeps every whole number alike.
            if (!TestEngines::onServer())
                QCOMPARE(value.typeId(), read.value(c).typeId());
            QCOMPARE(value.isNull(), read.value(c).isNull());
            QCOMPARE(value, read.value(c));
        }
    }

    // The first screen waits for one page, never for the whole list: opening
    // reads the rows of the first page and nothing else; the rest of the keys
    // come a moment later, on a connection of their own.
    void openingByPagesReadsOnePage()
    {
        SnapshotModel whole;
        QVERIFY(whole.setQuery(db, byKey()));
        QCOMPARE(whole.rowsRead(), qint64(total)); // every key before the first row

        SnapshotModel model;
        QSignalSpy counted(&model, &SnapshotModel::countKnown);
        QVERIFY(model.setQueryByPages(db, byKey()));
        QCOMPARE(model.rowsRead(), qint64(SnapshotModel::pageSize));
        QCOMPARE(model.rowCount(), SnapshotModel::pageSize);
        QVERIFY(!model.isComplete());
        QVERIFY(model.canFetchMore({}));
        for (int row = 0; row < SnapshotModel::pageSize; ++row)
            QCOMPARE(model.index(row, 1).data().toInt(), total - 1 - row);
        QCOMPARE(model.rowsRead(), qint64(SnapshotModel::pageSize)); // shown as read

        QVERIFY(counted.wait() || counted.size() == 1);
        QCOMPARE(counted.size(), 1);
        QCOMPARE(counted.first().first().toInt(), total);
        QVERIFY(model.isComplete());
        QCOMPARE(model.rowCount(), total);
        QVERIFY(!model.canFetchMore({}));
        // The keys were read elsewhere; a row far down costs one page.
        QCOMPARE(model.index(300, 1).data().toInt(), total - 1 - 300);
        QCOMPARE(model.keyAt(total - 1), qint64(1));
        QCOMPARE(model.rowsRead(), qint64(2 * SnapshotModel::pageSize));
    }

    void listOfLessThanAPageIsWholeAtOnce()
    {
        SnapshotModel model;
        QSignalSpy counted(&model, &SnapshotModel::countKnown);
        QVERIFY(model.setQueryByPages(db, byKey({QStringLiteral("n < ?"), {10}})));
        QVERIFY(model.isComplete());
        QCOMPARE(model.rowCount(), 10);
        QCOMPARE(model.index(0, 1).data().toInt(), 9);
        QCOMPARE(model.index(9, 1).data().toInt(), 0);
        QTest::qWait(20);
        QCOMPARE(counted.size(), 0); // nothing follows
        // Another order than the key's is read whole.
        QVERIFY(model.setQueryByPages(db, query()));
        QVERIFY(model.isComplete());
        QCOMPARE(model.rowCount(), total);
    }

    // Pages read after the last key shown while other workstations write, then
    // the rest of the keys: every row present at opening and still there is
    // shown once, in the list's order; no new row; nothing twice.
    void pagesAfterTheLastKeyStayAStableView_data()
    {
        QTest::addColumn<int>("pagesBeforeTheRest");
        QTest::addColumn<bool>("few"); // the rest of the keys read at once, in any order
        QTest::newRow("the rest first") << 0 << false;
        QTest::newRow("two pages first") << 2 << false;
        QTest::newRow("to the end a page at a time") << total / SnapshotModel::pageSize + 1 << false;
        QTest::newRow("few rows, the rest first") << 0 << true;
        QTest::newRow("few rows, two pages first") << 2 << true;
    }
    void pagesAfterTheLastKeyStayAStableView()
    {
        QFETCH(int, pagesBeforeTheRest);
        QFETCH(bool, few);
        SnapshotModel model;
        QVERIFY(model.setQueryByPages(db, few ? byKey().narrowed({QStringLiteral("n >= ?"), {0}}, true) : byKey()));
        QList<qint64> opening;
        for (int id = total; id >= 1; --id)
            opening << id;
        writeFromAnotherWorkstation(QStringLiteral("insert into numbers (n) values (5000)"));
        writeFromAnotherWorkstation(QStringLiteral("update numbers set n = n + 10000 where id in (598, 500, 3)"));
        // Rows on the first page, on the pages a page at a time, and further down.
        writeFromAnotherWorkstation(QStringLiteral("delete from numbers where id in (599, 530, 529, 450, 100, 2)"));
        const QList<qint64> deleted = {599, 530, 529, 450, 100, 2};
        for (int i = 0; i < pagesBeforeTheRest; ++i)
            model.fetchMore({});
        QVERIFY(model.completeNow());

        QList<qint64> shown;
        for (int r = 0; r < model.rowCount(); ++r) {
            const qint64 key = model.keyAt(r);
            const QVariant n = model.index(r, 1).data();
            if (n.isValid())
                QCOMPARE(model.index(r, 0).data().toLongLong(), key);
            else
                QVERIFY2(deleted.contains(key), qPrintable(QString::number(key))); // gone since its key was read
            // The first page shows its rows as read at opening, the others as they are.
            if (!deleted.contains(key))
                QCOMPARE(n.toInt(), key == 500 || key == 3 ? int(key) - 1 + 10000 : int(key) - 1);
            shown << key;
        }
        QList<qint64> expected = opening;
        QList<qint64> present = shown;
        for (qint64 key : deleted) {
            expected.removeAll(key);
            present.removeAll(key);
        }
        QCOMPARE(present, expected);
        QCOMPARE(QSet<qint64>(shown.begin(), shown.end()).size(), shown.size());
        QCOMPARE(model.rowCount(), shown.size());
    }

    // Ctrl+End on a list just opened: its last page at once, in the list's
    // order, before the rest of its keys are known; once they are, the list
    // ends with the very rows shown, the rows between in their places. What
    // other workstations add meanwhile stays out; a row deleted before the end
    // is read is left out, one deleted after shows empty.
    void theEndShowsAtOnceAndStays_data()
    {
        QTest::addColumn<QString>("before"); // written before the end is read
        QTest::addColumn<QString>("after");  // written once it is shown
        QTest::addColumn<QList<qint64>>("gone"); // keys left out
        QTest::addColumn<QList<qint64>>("empty"); // keys shown empty at last
        QTest::newRow("nothing written") << QString() << QString() << QList<qint64>{} << QList<qint64>{};
        QTest::newRow("rows added") << QStringLiteral("insert into numbers (n) values (5000), (5001)") << QString()
                                    << QList<qint64>{} << QList<qint64>{};
        QTest::newRow("rows deleted at the end and between")
            << QStringLiteral("delete from numbers where id in (2, 40, 300, 540)") << QString()
            << QList<qint64>{2, 40, 300} << QList<qint64>{}; // 540 was on the first page
        QTest::newRow("rows deleted once the end is shown") << QString()
                                                            << QStringLiteral("delete from numbers where id in (3, 64)")
                                                            << QList<qint64>{} << QList<qint64>{3, 64};
    }
    void theEndShowsAtOnceAndStays()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QList<qint64>, gone);
        QFETCH(QList<qint64>, empty);
        SnapshotModel model;
        QSignalSpy counted(&model, &SnapshotModel::countKnown);
        QVERIFY(model.setQueryByPages(db, byKey()));
        if (!before.isEmpty())
            writeFromAnotherWorkstation(before);
        QList<qint64> expected; // the list at opening, in its order
        for (qint64 id = total; id >= 1; --id) {
            if (!gone.contains(id))
                expected << id;
        }

        QVERIFY(model.showEnd());
        // The first page, a page that stands for the rows between, then the
        // last page from the other end: no two rows shown as neighbours
        // that are not.
        QVERIFY(!model.isComplete());
        QCOMPARE(counted.size(), 0);
        QCOMPARE(model.rowCount(), 3 * SnapshotModel::pageSize);
        for (int r = SnapshotModel::pageSize; r < 2 * SnapshotModel::pageSize; ++r) {
            QCOMPARE(model.keyAt(r), 0);
            QCOMPARE(model.index(r, 1).data().toString(), QStringLiteral("…"));
            QVERIFY(!model.value(r, 1).isValid());
        }
        QList<qint64> end;
        QStringList shown;
        for (int r = 2 * SnapshotModel::pageSize; r < model.rowCount(); ++r) {
            end << model.keyAt(r);
            shown << model.index(r, 1).data().toString();
            QCOMPARE(model.index(r, 0).data().toLongLong(), model.keyAt(r));
        }
        QCOMPARE(end, expected.mid(expected.size() - SnapshotModel::pageSize));
        QCOMPARE(model.keyAt(0), qint64(total));
        QVERIFY(!model.canFetchMore({})); // the rows between come with the keys
        if (!after.isEmpty())
            writeFromAnotherWorkstation(after);

        QVERIFY(counted.wait() || counted.size() == 1);
        QCOMPARE(counted.size(), 1);
        QVERIFY(model.isComplete());
        QList<qint64> keys;
        for (int r = 0; r < model.rowCount(); ++r)
            keys << model.keyAt(r);
        QCOMPARE(keys, expected);
        QCOMPARE(counted.first().first().toInt(), int(expected.size()));
        for (int r = 0; r < end.size(); ++r) {
            const int row = model.rowCount() - int(end.size()) + r;
            if (empty.contains(end.at(r)))
                QVERIFY(!model.index(row, 1).data().isValid());
            else
                QCOMPARE(model.index(row, 1).data().toString(), shown.at(r));
        }
        // Between them, each row in its place.
        QCOMPARE(model.index(SnapshotModel::pageSize, 0).data().toLongLong(), expected.at(SnapshotModel::pageSize));
    }

    // A list sorted by a value shows its first page at once, its keys read
    // meanwhile on a connection of their own (ties, and rows without a value
    // last): once whole, the same rows in the same order as read at once,
    // whether pages, the end or the rest came first.
    void aListSortedByAValueShowsItsFirstPageFirst_data()
    {
        QTest::addColumn<int>("pagesBeforeTheRest");
        QTest::addColumn<bool>("endFirst");
        QTest::newRow("the rest first") << 0 << false;
        QTest::newRow("two pages first") << 2 << false;
        QTest::newRow("the end first") << 0 << true;
        QTest::newRow("two pages, then the end") << 2 << true;
    }
    void aListSortedByAValueShowsItsFirstPageFirst()
    {
        QFETCH(int, pagesBeforeTheRest);
        QFETCH(bool, endFirst);
        // Many rows, few values, some without.
        QVERIFY(Db::run(db, {QStringLiteral("insert into numbers (n) with recursive c(i) as (select 1 union all "
                                            "select i + 1 from c where i < 20000) select i % 37 from c"),
                             {}}));
        QVERIFY(Db::run(db, {QStringLiteral("update numbers set n = null where id % 11 = 0"), {}}));
        const ListQuery sorted = byKey().sortedBy(QStringLiteral("n"));
        SnapshotModel whole;
        QVERIFY(whole.setQuery(db, sorted));
        QCOMPARE(whole.rowCount(), total + 20000);
        QVERIFY(whole.value(0, 1).toInt() == 599 && whole.value(whole.rowCount() - 1, 1).isNull());

        SnapshotModel model;
        QSignalSpy counted(&model, &SnapshotModel::countKnown);
        QVERIFY(model.setQueryByPages(db, sorted));
        QCOMPARE(model.rowsRead(), qint64(SnapshotModel::pageSize));
        QVERIFY(!model.isComplete());
        for (int i = 0; i < pagesBeforeTheRest; ++i)
            model.fetchMore({});
        if (endFirst) {
            QVERIFY(model.showEnd());
            const int rows = model.rowCount();
            QCOMPARE(model.keyAt(rows - 1), whole.keyAt(whole.rowCount() - 1));
            QCOMPARE(model.keyAt(rows - SnapshotModel::pageSize), whole.keyAt(whole.rowCount() - SnapshotModel::pageSize));
        }
        for (int r = 0; r < (pagesBeforeTheRest + 1) * SnapshotModel::pageSize; ++r) {
            QCOMPARE(model.keyAt(r), whole.keyAt(r));
            QCOMPARE(model.index(r, 1).data(), whole.index(r, 1).data());
        }
        QVERIFY(counted.wait() || counted.size() == 1);
        QVERIFY(model.isComplete());
        QCOMPARE(model.rowCount(), whole.rowCount());
        for (int r = 0; r < whole.rowCount(); ++r) {
            if (model.keyAt(r) != whole.keyAt(r))
                QFAIL(qPrintable(QStringLiteral("row %1: key %2, read at once %3").arg(r).arg(model.keyAt(r)).arg(whole.keyAt(r))));
        }
        QCOMPARE(counted.first().first().toInt(), whole.rowCount());
    }

    // Values another workstation changes while the keys of a sorted list are
    // read: a row shown moves to the end, one not shown yet moves above the
    // rows shown, one goes. Every row still there is in the list once, the
    // rows shown where they stood.
    void aSortedListKeepsEveryRowWhenValuesMoveMeanwhile_data()
    {
        QTest::addColumn<bool>("endFirst");
        QTest::newRow("the rest first") << false;
        QTest::newRow("the end first") << true;
    }
    void aSortedListKeepsEveryRowWhenValuesMoveMeanwhile()
    {
        QFETCH(bool, endFirst);
        SnapshotModel model;
        QVERIFY(model.setQueryByPages(db, byKey().sortedBy(QStringLiteral("n"))));
        QList<qint64> shown;
        for (int r = 0; r < SnapshotModel::pageSize; ++r)
            shown << model.keyAt(r);
        QCOMPARE(shown.first(), qint64(total));
        writeFromAnotherWorkstation(QStringLiteral("update numbers set n = -1 where id = %1").arg(total - 1));
        writeFromAnotherWorkstation(QStringLiteral("update numbers set n = 10000 where id = 300"));
        writeFromAnotherWorkstation(QStringLiteral("delete from numbers where id = 200"));
        if (endFirst)
            QVERIFY(model.showEnd());
        QVERIFY(model.completeNow());
        QList<qint64> keys;
        for (int r = 0; r < model.rowCount(); ++r)
            keys << model.keyAt(r);
        QCOMPARE(keys.mid(0, SnapshotModel::pageSize), shown);
        QCOMPARE(QSet<qint64>(keys.begin(), keys.end()).size(), keys.size());
        QCOMPARE(keys.size(), total - 1);
        QVERIFY(keys.contains(300) && !keys.contains(200));
    }

    // A list that is a join alone has its keys read by ranges of the joined
    // key: the same rows, in the same order, as its keys read at once; a
    // record whose owner is missing is not in it, a row written after the
    // list opened neither.
    void aJoinReadByRangesOfItsJoinedKeyIsTheSameList_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::newRow("nothing written") << QString();
        QTest::newRow("records added") << QStringLiteral("insert into owned (owner, n) values (1, 1), (13010, 2)");
        QTest::newRow("an owner deleted") << QStringLiteral("delete from owners where id = 5001");
    }
    void aJoinReadByRangesOfItsJoinedKeyIsTheSameList()
    {
        QFETCH(QString, meanwhile);
        // Owners in three runs of keys far apart, and one key owning nothing.
        {
            Db::Transaction t(db);
            for (const auto &[from, to] : {std::pair{1, 60}, std::pair{5000, 5040}, std::pair{13000, 13020}}) {
                for (int id = from; id <= to; ++id)
                    QVERIFY(Db::run(db, {QStringLiteral("insert into owners (id, name) values (?, 'x')"), {id}}));
            }
            const int ownerIds[] = {1, 7, 60, 5000, 5001, 5040, 13000, 13020, 7000 /* missing */};
            for (int i = 0; i < 400; ++i)
                QVERIFY(Db::run(db, {QStringLiteral("insert into owned (owner, n) values (?, ?)"), {ownerIds[(i * 5) % 9], i}}));
            QVERIFY(t.commit());
        }
        ListQuery list{QStringLiteral("b.id, b.n, a.name"), QStringLiteral("owned b cross join owners a"),
                       {QStringLiteral("a.id=b.owner"), {}}, QStringLiteral("b.id desc"), QStringLiteral("b.id"),
                       QStringLiteral("b.owner")};
        SnapshotModel model;
        QVERIFY(model.setQueryByPages(db, list));
        QVERIFY(!model.isComplete());
        if (!meanwhile.isEmpty())
            writeFromAnotherWorkstation(meanwhile);
        QVERIFY(model.completeNow());

        // The same keys read at once, as they are now, without the rows added since.
        list.rangeKey.clear();
        SnapshotModel whole;
        QVERIFY(whole.setQuery(db, {list.columns, list.from, andJoin({list.where, {QStringLiteral("b.id <= ?"), {400}}}),
                                    list.orderBy, list.key}));
        QList<qint64> expected, keys;
        for (int r = 0; r < whole.rowCount(); ++r)
            expected << whole.keyAt(r);
        // The first page was read at opening, whatever became of it since.
        for (int r = 0; r < SnapshotModel::pageSize; ++r) {
            if (!expected.contains(model.keyAt(r)))
                expected.insert(r, model.keyAt(r));
        }
        for (int r = 0; r < model.rowCount(); ++r)
            keys << model.keyAt(r);
        QCOMPARE(keys, expected);
        QVERIFY(keys.size() < 400 && keys.size() > 300); // the missing owner's records left out
    }

    // A list whose end reaches back to its first page is whole at once.
    void anEndThatJoinsTheFirstPageMakesTheListWhole_data()
    {
        QTest::addColumn<bool>("byValue");
        QTest::newRow("ordered by its key") << false;
        QTest::newRow("sorted by a value") << true;
    }
    void anEndThatJoinsTheFirstPageMakesTheListWhole()
    {
        QFETCH(bool, byValue);
        SnapshotModel model;
        QSignalSpy counted(&model, &SnapshotModel::countKnown);
        const ListQuery list = byKey({QStringLiteral("n < ?"), {100}});
        QVERIFY(model.setQueryByPages(db, byValue ? list.sortedBy(QStringLiteral("n")) : list));
        QVERIFY(!model.isComplete());
        QVERIFY(model.showEnd());
        QVERIFY(model.isComplete());
        QCOMPARE(counted.size(), 1);
        QCOMPARE(model.rowCount(), 100);
        for (int r = 0; r < 100; ++r)
            QCOMPARE(model.index(r, 1).data().toInt(), 99 - r);
        QTest::qWait(20);
        QCOMPARE(counted.size(), 1); // nothing follows
    }

    // The database stops answering while the list is shown: the rows that
    // cannot be read are said to have failed, once, never shown as an end.
    void readThatFailsLaterIsSaidOnce()
    {
        SnapshotModel model;
        QSignalSpy failed(&model, &SnapshotModel::readFailed);
        QVERIFY(model.setQueryByPages(db, byKey()));
        QVERIFY(model.completeNow());
        stopAnswering();
        QVERIFY(!model.index(300, 1).data().isValid());
        QVERIFY(!model.index(400, 1).data().isValid());
        QVERIFY(failed.wait());
        QTest::qWait(20);
        QCOMPARE(failed.size(), 1);
        QVERIFY2(saysWhyNot(failed.first().first().toString()),
                 qPrintable(failed.first().first().toString()));
        QCOMPARE(model.lastError(), failed.first().first().toString());
        // The first page was read before, and stays.
        QCOMPARE(model.index(0, 1).data().toInt(), total - 1);
    }

    void nextPageThatFailsIsSaid()
    {
        SnapshotModel model;
        QSignalSpy failed(&model, &SnapshotModel::readFailed);
        QVERIFY(model.setQueryByPages(db, byKey()));
        stopAnswering();
        model.fetchMore({});
        QVERIFY(!model.canFetchMore({}));
        QCOMPARE(model.rowCount(), SnapshotModel::pageSize);
        QVERIFY(failed.wait());
        QVERIFY(failed.first().first().toString().startsWith(QStringLiteral("读取数据失败")));
        // Opening again says why it cannot.
        QVERIFY(!model.setQueryByPages(db, byKey()));
        QVERIFY(saysWhyNot(model.lastError()));
        QCOMPARE(model.rowCount(), 0);
    }

    void statementThatCannotRunShowsNothing()
    {
        SnapshotModel model;
        QVERIFY(model.setQuery(db, query()));
        QVERIFY(!model.setQuery(db, {QStringLiteral("nothing"), QStringLiteral("nowhere"), {}, {}, QStringLiteral("nothing")}));
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.columnCount(), 0);
        QVERIFY(!model.setQuery(Db::Connection(), query()));
    }

    void statementsOfTheParts()
    {
        const ListQuery q{QStringLiteral("b.id,a.x"), QStringLiteral("t b cross join m a"), {QStringLiteral("b.o=?"), {QStringLiteral("anna")}},
                          QStringLiteral("b.id desc"), QStringLiteral("b.id")};
        QCOMPARE(q.sql().sql, QStringLiteral("select b.id,a.x from t b cross join m a where b.o=? order by b.id desc"));
        QCOMPARE(q.keysSql().sql, QStringLiteral("select b.id from t b cross join m a where b.o=? order by b.id desc"));
        const BoundSql rows = q.rowsSql(3);
        QCOMPARE(rows.sql, QStringLiteral("select b.id,a.x from t b cross join m a where b.o=? and b.id in (?,?,?)"));
        QCOMPARE(rows.values, QVariantList{QStringLiteral("anna")});
        QCOMPARE(q.narrowed({QStringLiteral("a.x like ?"), {QStringLiteral("%1%")}}).where.values.size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestSnapshotModel)
#include "tst_snapshotmodel.moc"
