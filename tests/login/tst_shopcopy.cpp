// A shop that started on this machine's own file moves onto an empty server:
// the copy of every table's rows with their keys, counted and compared value
// by value; the server goes on with the next keys; the photos are still
// found; a second copy, a value that no server column takes and a stopped
// copy leave the server as it was. Then the same road through the login.

#include "callerid/callerlookup.h"
#include "login/frmlogin.h"
#include "login/localdatanotice.h"
#include "login/loginservice.h"
#include "login/shopcopy.h"
#include "mainwindow/frmmain.h"
#include "members/memberfiles.h"
#include "sales/recharge.h"
#include "sales/salerecord.h"
#include "sales/salesnumber.h"
#include "stock/purchaseorder.h"

#include "shared/data/state/appstate.h"
#include "shared/data/sessions/database.h"
#include "shared/data/schema/databasecopy.h"
#include "shared/data/sessions/dialect.h"
#include "shared/data/schema/drivesettings.h"
#include "shared/data/files/folders.h"
#include "shared/data/state/programinfo.h"
#include "shared/data/sessions/serveraddress.h"
#include "shared/ui/windowregistry.h"

#include "login/loginclick.h"

#include "support/fixturefiles.h"
#include "support/formdriver.h"
#include "support/messagerecorder.h"
#include "support/tablerows.h"
#include "support/testenvironment.h"
#include "support/testserver.h"
#include "support/workwaiter.h"

#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSqlRecord>
#include <QTest>

namespace {

const QString photo = QStringLiteral("2026531972123.jpg");
const QString attachment = QStringLiteral("2026531972456.pdf");
const QDate day(2026, 5, 31);

qint64 addMember(Db::Connection db, const QString &number, const QString &name, const QVariant &balance,
                 const QString &pic = {}, const QString &attached = {})
{
    const Result r = Db::insert(db, {QStringLiteral("insert into company (HY_NO, HY_XM, HY_LB, HY_KLX, HY_YE, HY_JF, HY_Mobil,"
                                                    " HY_DQRQ, HY_pic, HY_Attfile) values (?, ?, '普通', '储值卡', ?, 10,"
                                                    " '13800001111', '', ?, ?)"),
                                     {number, name, balance, pic, attached}});
    return r.newId;
}

SaleEntry sale(qint64 member, const QString &number)
{
    SaleEntry e;
    e.memberId = QString::number(member);
    e.discountRate = QStringLiteral("100");
    e.number = e.proposedNumber = number;
    e.date = day;
    e.marketTotal = e.preferentialTotal = e.discountedTotal = QStringLiteral("20");
    e.usesConsumed = QStringLiteral("0");
    e.lines = {{QStringLiteral("咖啡"), {}, QStringLiteral("8"), QStringLiteral("8"), QStringLiteral("2"), QStringLiteral("1")},
               {QStringLiteral("茶"), {}, QStringLiteral("4"), QStringLiteral("4"), QStringLiteral("1"), QStringLiteral("0")},
               {}};
    return e;
}

// This machine made a counter of the server at `workPath` (联网设置), its
// connections closed so that the next window opens that server.
bool workOn(const QString &workPath)
{
    const bool written = bool(DriveInfo::write(Db::local(), {{QStringLiteral("WorkModel"), QStringLiteral("1")},
                                                             {QStringLiteral("WorkPath"), workPath}}));
    Db::closeAll();
    return written;
}

// A small shop as the program writes it: two members with a photo and an
// attachment (a third one deleted, so that the keys have a gap), a name with
// quotes and a backslash, two sales with their lines, a recharge, two calls,
// a purchase order with its lines, an operator of its own.
void buildShop(Db::Connection db)
{
    QVERIFY(Db::run(db, {QStringLiteral("insert into product (product, price, Yfprice, kcl) values ('咖啡', 8, 8, 100), ('茶', 4, 4, 50)"), {}}));
    QVERIFY(Db::run(db, {QStringLiteral("insert into sys_user (user_name, permission, Uright) values ('clerk', '0', '3')"), {}}));
    const qint64 first = addMember(db, QStringLiteral("A001"), QStringLiteral("O'Neil \\ 张\"三\""), 100.1234, photo, attachment);
    const qint64 gone = addMember(db, QStringLiteral("A002"), QStringLiteral("李四"), 5);
    const qint64 last = addMember(db, QStringLiteral("A003"), QStringLiteral("王五"), QVariant());
    QVERIFY(Db::run(db, {QStringLiteral("delete from company where HY_ID = ?"), {gone}}));

    for (qint64 member : {first, last}) {
        const QString number = SalesNumber::propose(db, day);
        QCOMPARE(SaleRecord::save(db, sale(member, number), QStringLiteral("clerk"), QDateTime(day, QTime(9, 0))).outcome,
                 SaleSaved::Outcome::Saved);
    }
    RechargeEntry top;
    top.memberId = QString::number(first);
    top.cardKind = QStringLiteral("储值卡");
    top.date = top.expiry = day;
    top.amount = QStringLiteral("50");
    QCOMPARE(Recharge::save(db, top, QStringLiteral("clerk")).outcome, Recharge::Saved::Outcome::Saved);
    QVERIFY(Db::run(db, {QStringLiteral("insert into CL_Cidlist (DateTime, CallerID, CidName, WavFile) values"
                                        " ('2026-05-31 10:00:00', '13800001111', '张三', 'a.wav'),"
                                        " ('2026-05-31 11:00:00', '05711234', '临时客户', '')"),
                         {}}));
    QVERIFY(Db::run(db, {QStringLiteral("insert into GYS (GYS_MC, GYS_FKFS) values ('甲', '月结')"), {}}));
    PurchaseEntry order;
    order.number = order.proposedNumber = QStringLiteral("JH2653190");
    order.supplier = QStringLiteral("甲");
    order.date = QStringLiteral("2026-05-31");
    order.total = QStringLiteral("30");
    order.paid = QStringLiteral("10");
    order.lines = {{QStringLiteral("咖啡"), {}, QStringLiteral("2"), QStringLiteral("10"), QStringLiteral("20")},
                   {QStringLiteral("茶"), {}, QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("10")},
                   {}};
    QCOMPARE(PurchaseOrder::save(db, order).outcome, PurchaseOrder::Outcome::Saved);
}

// A table's rows in key order, each value as text (numbers as numbers, so
// that 100.1234 reads alike from either engine).
QList<QStringList> contents(Db::Connection db, const TableDef &table)
{
    QStringList columns;
    QString key;
    for (const ColumnDef &c : table.columns) {
        columns << Dialect::name(c.name);
        if (c.kind == ColumnKind::AutoKey)
            key = Dialect::name(c.name);
    }
    Db::Query q(db);
    const QString sql = QStringLiteral("select %1 from %2").arg(columns.join(QLatin1Char(',')), Dialect::name(table.name))
                        + (key.isEmpty() ? QString() : QStringLiteral(" order by ") + key);
    if (!q.exec(sql))
        return {{QStringLiteral("<unreadable>")}};
    QList<QStringList> rows;
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < table.columns.size(); ++i) {
            const QVariant v = q.value(i);
            const ColumnKind kind = table.columns.at(i).kind;
            const bool number = kind != ColumnKind::Text && kind != ColumnKind::Date && kind != ColumnKind::DateTime;
            row << (v.isNull() ? QStringLiteral("<null>") : number ? QString::number(v.toDouble()) : v.toString());
        }
        rows << row;
    }
    return rows;
}

QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

qint64 count(Db::Connection db, const QString &table)
{
    return Db::scalar(db, {QStringLiteral("select count(*) from %1").arg(Dialect::name(table)), {}}).value_or(QVariant(-1)).toLongLong();
}

QStringList names(frmLogin &dialog)
{
    QStringList out;
    auto *box = dialog.findChild<QComboBox *>(QStringLiteral("text1"));
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

} // namespace

class TestShopCopy : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!TestServer::available())
            QSKIP(qPrintable(TestServer::missing()));
    }

    void everyRowWithItsKey()
    {
        TestEnvironment env;
        Db::Connection local = env.useLocalDatabase();
        buildShop(local);
        FixtureFiles::write(QDir(MemberFiles::folder(MemberFiles::Kind::Photo)).filePath(photo), "JPEG");
        const QString localFile = appState().ConnectionString;
        const QByteArray before = fileHash(localFile);
        const QString address = env.emptyServerDatabase();
        Db::Connection server = Db::open(address, Schema::mainTables(), Db::Create::Never);
        QVERIFY(Db::isEmptyServer(server));

        QList<qint64> progress;
        const DatabaseCopy::Copied copied = DatabaseCopy::copy(local, server, Schema::mainTables(), [&](qint64 rows) {
            progress << rows;
            return true;
        });
        QVERIFY2(copied.result.ok(), qPrintable(copied.result.error));

        // Counted: what the shop holds, and every table but the derived phone keys.
        QCOMPARE(copied.rowsOf(QStringLiteral("company")), 2);
        QCOMPARE(copied.rowsOf(QStringLiteral("sales")), 2);
        QCOMPARE(copied.rowsOf(QStringLiteral("SalesMX")), 4);
        QCOMPARE(copied.rowsOf(QStringLiteral("charge")), 1);
        QCOMPARE(copied.rowsOf(QStringLiteral("CL_Cidlist")), 2);
        QCOMPARE(copied.rowsOf(QStringLiteral("Jhd")), 1);
        QCOMPARE(copied.rowsOf(QStringLiteral("JhMX")), 2);
        QCOMPARE(copied.rowsOf(QStringLiteral("sys_user")), 2);
        QVERIFY(!progress.isEmpty());
        QCOMPARE(progress.last(), copied.totalRows());
        QVERIFY2(ShopCopy::report(copied).startsWith(
                     QStringLiteral("已复制 2 位会员、2 条消费记录（4 条消费明细）、1 条充值记录、2 条来电记录、1 张进货单，")),
                 qPrintable(ShopCopy::report(copied)));
        qint64 tablesCopied = 0;
        for (const TableDef &table : Schema::mainTables()) {
            if (table.derived)
                continue;
            ++tablesCopied;
            QCOMPARE(copied.rowsOf(table.name), count(local, table.name));
            // Value by value, keys included.
            QCOMPARE(contents(server, table), contents(local, table));
        }
        QCOMPARE(copied.tables.size(), tablesCopied);

        // The local file is as it was.
        QCOMPARE(fileHash(localFile), before);

        // The shop now works on the server: the photo is still found by its
        // name, and new rows get the keys after the copied ones.
        appState().ConnectionString = address;
        QCOMPARE(Db::inUse().databaseName(), server.databaseName());
        const QString stored =
            Db::scalar(server, {QStringLiteral("select HY_pic from company where HY_NO = 'A001'"), {}})->toString();
        QCOMPARE(stored, photo);
        QVERIFY(QFile::exists(MemberFiles::storedPath(stored, MemberFiles::Kind::Photo)));
        const qint64 member = addMember(server, QStringLiteral("A004"), QStringLiteral("赵六"), 0);
        QCOMPARE(member, 4); // 1 and 3 copied, 2 deleted before the copy
        const QString number = SalesNumber::propose(server, day);
        QCOMPARE(number, QStringLiteral("XF260531-0003"));
        const SaleSaved next = SaleRecord::save(server, sale(member, number), QStringLiteral("clerk"), QDateTime(day, QTime(12, 0)));
        QCOMPARE(next.outcome, SaleSaved::Outcome::Saved);
        QCOMPARE(next.saleId, 3);
        QCOMPARE(next.number, QStringLiteral("XF260531-0003"));
        // And so does every other table with a key.
        for (const TableDef &table : Schema::mainTables()) {
            for (const ColumnDef &c : table.columns) {
                if (c.kind != ColumnKind::AutoKey)
                    continue;
                const qint64 highest = Db::scalar(server, {QStringLiteral("select coalesce(max(%1), 0) from %2")
                                                               .arg(Dialect::name(c.name), Dialect::name(table.name)),
                                                           {}})
                                           ->toLongLong();
                const auto key = Db::scalar(server, {QStringLiteral("select nextval(pg_get_serial_sequence(?, ?))"),
                                                     {table.name.toLower(), c.name.toLower()}});
                QVERIFY2(key, qPrintable(table.name));
                QCOMPARE(key->toLongLong(), highest + 1);
            }
        }

        // A second copy is refused and changes nothing.
        const DatabaseCopy::Copied again = DatabaseCopy::copy(local, server, Schema::mainTables());
        QCOMPARE(again.result.error, DatabaseCopy::targetNotEmpty());
        QCOMPARE(count(server, QStringLiteral("company")), 3);
        QCOMPARE(count(server, QStringLiteral("sales")), 3);
    }

    // Into a file, the phone keys of the callers' lookup are made anew from
    // the copied members, and kept from then on.
    void aFileGetsItsDerivedRowsAnew()
    {
        TestEnvironment env;
        Db::Connection local = env.useLocalDatabase();
        buildShop(local);
        const QString name = env.path(QStringLiteral("target.db"));
        {
            const Db::Connection target = Db::open(name, {}, Db::Create::IfMissing);
            QVERIFY(target.isValid());
            const DatabaseCopy::Copied copied = DatabaseCopy::copy(local, target, Schema::mainTables());
            QVERIFY2(copied.result.ok(), qPrintable(copied.result.error));
            QCOMPARE(copied.rowsOf(QStringLiteral("CL_PhoneKey")), 0);
            QCOMPARE(count(target, QStringLiteral("CL_PhoneKey")), count(local, QStringLiteral("CL_PhoneKey")));
            QVERIFY(count(target, QStringLiteral("CL_PhoneKey")) > 0);
            QCOMPARE(CallerLookup::memberFor(target, QStringLiteral("13800001111")).value_or(CallerLookup::Member{}).id, 1);
            const qint64 added = Db::insert(target, {QStringLiteral("insert into company (HY_NO, HY_XM, HY_Mobil) values ('A004', '赵六', '13999998888')"), {}}).newId;
            QCOMPARE(added, 4);
            QCOMPARE(CallerLookup::memberFor(target, QStringLiteral("13999998888")).value_or(CallerLookup::Member{}).id, added);
        }
        Db::close(name);
    }

    // Whatever stops the copy, the server keeps no table and no row of it.
    void aFailedCopyLeavesTheServerEmpty_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("reason");
        QTest::newRow("text in a number column") << "badValue" << DatabaseCopy::badValue();
        QTest::newRow("a fraction in a whole-number column") << "fraction" << DatabaseCopy::badValue();
        QTest::newRow("an amount with five decimals") << "decimals" << DatabaseCopy::badValue();
        QTest::newRow("a text that is no UTF-8") << "utf8" << DatabaseCopy::badValue();
        QTest::newRow("a NUL in a name") << "nul" << DatabaseCopy::badValue();
        QTest::newRow("stopped") << "stop" << DatabaseCopy::stopped();
        QTest::newRow("the server goes away") << "lost" << DbTrouble::reason(DbTrouble::Kind::ConnectionLost);
        QTest::newRow("another counter copies") << "another" << DatabaseCopy::anotherCopies();
    }
    void aFailedCopyLeavesTheServerEmpty()
    {
        QFETCH(QString, what);
        QFETCH(QString, reason);
        TestEnvironment env;
        Db::Connection local = env.useLocalDatabase();
        buildShop(local);
        if (what == QLatin1String("badValue"))
            QVERIFY(Db::run(local, {QStringLiteral("update company set HY_YE = 'abc' where HY_NO = 'A003'"), {}}));
        if (what == QLatin1String("fraction"))
            QVERIFY(Db::run(local, {QStringLiteral("update sales set companyid = 1.5"), {}}));
        // What other programs may leave in the file: the server would round,
        // replace or refuse it.
        const QHash<QString, QString> written = {
            {QStringLiteral("decimals"), QStringLiteral("update company set HY_YE = 0.12345 where HY_NO = 'A003'")},
            {QStringLiteral("utf8"), QStringLiteral("update company set HY_XM = cast(x'e5bca0ff' as text) where HY_NO = 'A003'")},
            {QStringLiteral("nul"), QStringLiteral("update company set HY_XM = '张' || char(0) || '三' where HY_NO = 'A003'")},
        };
        if (written.contains(what))
            QVERIFY(Db::run(local, {written.value(what), {}}));
        // A batch is written for every 500 rows or so.
        if (what == QLatin1String("lost"))
            QVERIFY(TableRows::addNumberedMembers(local, 2000));
        const QString address = env.emptyServerDatabase();
        Db::Connection server = Db::open(address, Schema::mainTables(), Db::Create::Never);
        // Another counter in the middle of its own copy.
        Db::Connection other;
        if (what == QLatin1String("another")) {
            other = server.another();
            QVERIFY(Db::run(other, {QStringLiteral("begin"), {}}));
            QVERIFY(Db::run(other, {QStringLiteral("select pg_advisory_xact_lock(%1)").arg(0x436c48590001), {}}));
        }
        const DatabaseCopy::Copied copied = DatabaseCopy::copy(local, server, Schema::mainTables(), [&](qint64) {
            if (what == QLatin1String("lost")) {
                TestServer::endSessions(ServerAddress::parse(address)->database);
                QTest::qWait(100);
            }
            return what != QLatin1String("stop");
        });
        other = {};
        QVERIFY2(copied.result.error.startsWith(reason), qPrintable(copied.result.error));
        if (what == QLatin1String("badValue"))
            QVERIFY2(copied.result.error.contains(QLatin1String("company.HY_YE = abc")), qPrintable(copied.result.error));
        // The table, the column and the row, and why.
        const QHash<QString, QString> named = {
            {QStringLiteral("decimals"), QStringLiteral("company.HY_YE = 0.12345（HY_ID = 3）：金额的小数超过 4 位")},
            {QStringLiteral("utf8"), QStringLiteral("（HY_ID = 3）：不是有效的 UTF-8 文本")},
            {QStringLiteral("nul"), QStringLiteral("company.HY_XM = 张\\0三（HY_ID = 3）：含有空字符")},
        };
        if (named.contains(what))
            QVERIFY2(copied.result.error.contains(named.value(what)), qPrintable(copied.result.error));
        QVERIFY(Db::isEmptyServer(server));
        QVERIFY(server.tables().isEmpty());
    }

    // Sums the file made in floating point are amounts of four decimals
    // still: they are copied, as the amounts they are.
    void sumsOfTheFileAreCopiedAsAmounts()
    {
        TestEnvironment env;
        Db::Connection local = env.useLocalDatabase();
        addMember(local, QStringLiteral("A001"), QStringLiteral("张三"), 1);
        QVERIFY(Db::run(local, {QStringLiteral("update company set HY_YE = 0.1"), {}}));
        QVERIFY(Db::run(local, {QStringLiteral("update company set HY_YE = HY_YE + 0.2"), {}}));
        QVERIFY(Db::scalar(local, {QStringLiteral("select HY_YE from company"), {}})->toDouble() != 0.3);
        Db::Connection server = Db::open(env.emptyServerDatabase(), Schema::mainTables(), Db::Create::Never);
        const DatabaseCopy::Copied copied = DatabaseCopy::copy(local, server, Schema::mainTables());
        QVERIFY2(copied.result.ok(), qPrintable(copied.result.error));
        QCOMPARE(Db::scalar(server, {QStringLiteral("select HY_YE from company"), {}})->toDouble(), 0.3);
    }

    // A number column holding blank text on this machine holds no value on
    // the server; text holding a number holds the number.
    void numbersStoredAsTextAreTaken()
    {
        TestEnvironment env;
        Db::Connection local = env.useLocalDatabase();
        addMember(local, QStringLiteral("A001"), QStringLiteral("张三"), 1);
        QVERIFY(Db::run(local, {QStringLiteral("update company set HY_YE = ' 12.5 ', HY_JF = '  ', HY_CS = '7'"), {}}));
        Db::Connection server = Db::open(env.emptyServerDatabase(), Schema::mainTables(), Db::Create::Never);
        const DatabaseCopy::Copied copied = DatabaseCopy::copy(local, server, Schema::mainTables());
        QVERIFY2(copied.result.ok(), qPrintable(copied.result.error));
        Db::Query q(server);
        QVERIFY(q.exec(QStringLiteral("select HY_YE, HY_JF, HY_CS from company")) && q.next());
        QCOMPARE(q.value(0).toDouble(), 12.5);
        QVERIFY(q.value(1).isNull());
        QCOMPARE(q.value(2).toDouble(), 7.0);
    }

    // The first login on an empty server: the administrator builds the
    // tables and, when asked, takes this machine's shop along.
    void firstLoginTakesTheShopAlong_data()
    {
        QTest::addColumn<bool>("copy");
        QTest::newRow("with this machine's data") << true;
        QTest::newRow("an empty shop") << false;
    }
    void firstLoginTakesTheShopAlong()
    {
        QFETCH(bool, copy);
        TestEnvironment env;
        buildShop(env.useLocalDatabase());
        QVERIFY(workOn(env.emptyServerDatabase()));

        frmLogin dialog;
        QCOMPARE(names(dialog), (QStringList{QStringLiteral("system"), QStringLiteral("clerk")}));
        env.messages().answerNext(Messages::Answer::Yes);
        env.messages().answerNext(copy ? Messages::Answer::Yes : Messages::Answer::No);
        QVERIFY(LoginClick::click(dialog));
        QStringList said = {Login::buildQuestion(), ShopCopy::question()};
        if (copy)
            said << env.messages().last().text;
        QCOMPARE(env.messages().texts(), said);
        QVERIFY(WindowRegistry::isShown<frmMain>());
        QCOMPARE(appState().OperatorName, QStringLiteral("system"));
        Db::Connection server = Db::inUse();
        QCOMPARE(server.engine(), Dialect::Engine::Postgres);
        QCOMPARE(count(server, QStringLiteral("company")), copy ? 2 : 0);
        QCOMPARE(count(server, QStringLiteral("sales")), copy ? 2 : 0);
        QCOMPARE(count(server, QStringLiteral("sys_user")), copy ? 2 : 1);
        QCOMPARE(count(server, QStringLiteral("industry")), 2);
        if (copy) {
            QVERIFY2(env.messages().last().text.startsWith(QStringLiteral("已复制 2 位会员、2 条消费记录")),
                     qPrintable(env.messages().last().text));
        }
        // This counter's own shop went onto the server, or was left by choice:
        // nothing to tell at its next login, nor once the user's settings
        // are new (another desktop account, a reinstall on the same data).
        QVERIFY(!LocalDataNotice::due(server));
        {
            QSettings settings(ProgramInfo::title(), ProgramInfo::title());
            settings.clear();
            settings.sync();
        }
        QVERIFY(!LocalDataNotice::due(server));
        WindowRegistry::close<frmMain>();
        QApplication::processEvents();
    }

    // The copy runs away from the login window, which waits for it and
    // offers to stop it: stopped, nothing of it is kept on the server and
    // nobody logs in; the next 登录 asks again.
    void aCopyStoppedKeepsNothing()
    {
        TestEnvironment env;
        buildShop(env.useLocalDatabase());
        QVERIFY(workOn(env.emptyServerDatabase()));

        frmLogin dialog;
        env.messages().answerNext(Messages::Answer::Yes);
        env.messages().answerNext(Messages::Answer::Yes);
        {
            // Another counter builds meanwhile: the copy waits for its turn,
            // which comes once the copy is stopped.
            const Db::Connection other = Db::inUse().another();
            Db::Transaction building(other);
            QVERIFY(Schema::awaitBuilders(other));
            const WorkWaiter stopWhileItWaits([&building](AsideWork &work) {
                work.stop();
                building.rollback();
            });
            QVERIFY(LoginClick::click(dialog));
            QCOMPARE(stopWhileItWaits.said, QStringList{ShopCopy::progressText()});
        }
        QCOMPARE(env.messages().texts(), (QStringList{Login::buildQuestion(), ShopCopy::question(),
                                                      QStringLiteral("建立数据表失败：") + DatabaseCopy::stopped()}));
        QVERIFY(appState().OperatorName.isEmpty());
        QVERIFY(!WindowRegistry::isOpen<frmMain>());
        QVERIFY(Db::isEmptyServer(Db::inUse()));
    }

    // A counter whose own file holds a shop logs into a server another
    // counter filled: told once that its own data was not copied, and where
    // it still is; once for that server's database, whatever address
    // reaches it; the counter that copied its shop is never told.
    void aCounterJoiningAFilledServerIsToldOnce_data()
    {
        QTest::addColumn<QString>("again"); // how the second login reaches a server
        QTest::addColumn<bool>("told");
        QTest::newRow("the same address") << "same" << false;
        QTest::newRow("the same server under another address") << "link" << false;
        QTest::newRow("another database on that server") << "other" << true;
    }
    void aCounterJoiningAFilledServerIsToldOnce()
    {
        QFETCH(QString, again);
        QFETCH(bool, told);
        TestEnvironment env;
        buildShop(env.useLocalDatabase());
        const auto filledServer = [](const QString &address) {
            const Db::Connection server = Db::open(address, Schema::mainTables(), Db::Create::IfMissing);
            QVERIFY(server.isValid());
            addMember(server, QStringLiteral("B001"), QStringLiteral("赵六"), 1);
        };
        const QString address = env.emptyServerDatabase();
        filledServer(address);
        QString second = address;
        if (again == QLatin1String("link")) {
            // The server's socket folder under another name.
            ServerAddress other = *ServerAddress::parse(address);
            QVERIFY(QFile::link(other.host, env.path(QStringLiteral("socket-link"))));
            other.host = env.path(QStringLiteral("socket-link"));
            second = other.text();
            QVERIFY(second != address);
        } else if (again == QLatin1String("other")) {
            second = env.emptyServerDatabase();
            filledServer(second);
        }

        const QStringList workPaths = {address, second};
        for (int login = 0; login < workPaths.size(); ++login) {
            const QString &workPath = workPaths.at(login);
            QVERIFY(workOn(workPath));
            frmLogin dialog;
            QVERIFY(LoginClick::click(dialog));
            QCOMPARE(appState().OperatorName, QStringLiteral("system"));
            QCOMPARE(appState().ConnectionString, workPath);
            if (login == 0 || told) {
                QCOMPARE(env.messages().shown().size(), 1);
                const QString said = env.messages().last().text;
                QVERIFY2(said.startsWith(QStringLiteral("本机自己的数据库中有 2 位会员、2 条消费记录，它们没有复制到这台服务器上")),
                         qPrintable(said));
                QVERIFY2(said.contains(QDir::toNativeSeparators(DataFolder::localDatabase())), qPrintable(said));
            } else {
                QVERIFY2(env.messages().shown().isEmpty(), qPrintable(env.messages().texts().join(QLatin1Char('|'))));
            }
            env.messages().answerNext(Messages::Answer::No); // no backup on leaving
            WindowRegistry::close<frmMain>();
            QApplication::processEvents();
            env.messages().clear();
            appState().OperatorName.clear();
        }
        QCOMPARE(count(Db::local(), QStringLiteral("company")), 2);
    }
};

QTEST_MAIN(TestShopCopy)
#include "tst_shopcopy.moc"
