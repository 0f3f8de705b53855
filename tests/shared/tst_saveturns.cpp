// The shop's turn for saves on a server: a transaction that waits for it
// takes it itself with its first statements that write, and commits nothing
// it wrote without it; and every save that takes it sends all its writes in
// the one exchange that takes it, so that the other counters wait for that
// exchange and the COMMIT only, however slow the counter's network. A rename
// and a save that writes the renamed name never interleave: the save waits
// for the rename's turn and writes the name after it.

#include "sales/salefixture.h"
#include "stock/stockfixture.h"

#include "login/operators.h"
#include "login/passwordchange.h"
#include "membercare/feedbackrecord.h"
#include "membercare/interactionrecord.h"
#include "membercare/pointsexchange.h"
#include "members/lookuplistedit.h"
#include "members/memberrecord.h"
#include "sales/productcatalogue.h"
#include "sales/recharge.h"
#include "sales/saleedit.h"
#include "sales/salesnumber.h"
#include "stock/purchaseorder.h"
#include "stock/suppliers.h"

#include "shared/data/sessions/database.h"
#include "shared/data/sessions/serverwait.h"
#include "shared/data/schema/drivesettings.h"
#include "shared/data/state/appstate.h"
#include "shared/data/state/passwords.h"

#include "support/othercounter.h"
#include "support/passingsession.h"
#include "support/testenvironment.h"
#include "support/testserver.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>

#include <functional>
#include <source_location>

#include <poll.h>

namespace {

// A session that keeps every exchange with the server: its statements, and
// which of them the server says changed what is stored.
class ExchangeLog final : public PassingSession
{
public:
    struct Exchange
    {
        QStringList statements;
        QList<bool> wrote;
        bool holds(const QString &statement) const { return statements.contains(statement); }
    };

    using PassingSession::PassingSession;
    Db::Outcome run(const BoundSql &sql, Db::RowSink *sink) override
    {
        const Db::Outcome out = PassingSession::run(sql, sink);
        note({sql}, {out});
        return out;
    }
    QList<Db::Outcome> runTogether(const QList<BoundSql> &statements, const QList<Db::RowSink *> &sinks) override
    {
        const QList<Db::Outcome> outs = PassingSession::runTogether(statements, sinks);
        note(statements, outs);
        return outs;
    }

    QList<Exchange> exchanges;

private:
    void note(const QList<BoundSql> &statements, const QList<Db::Outcome> &outs)
    {
        Exchange e;
        for (qsizetype i = 0; i < statements.size(); ++i) {
            e.statements << statements.at(i).sql;
            e.wrote << (i < outs.size() && outs.at(i).wrote);
        }
        exchanges << e;
    }
};

const QString &turnSql()
{
    static const QString turn = Dialect::of(Dialect::Engine::Postgres).turnSql();
    return turn;
}

bool holdsTurn(const ExchangeLog::Exchange &e)
{
    return e.holds(turnSql());
}

// What the fixture's saves work on.
struct Shop
{
    qint64 member = 0;
    qint64 sale = 0;
    qint64 supplier = 0;
    qint64 product = 0;
    qint64 memberType = 0;
    qint64 interaction = 0;
    qint64 feedback = 0;
    qint64 feedbackType = 0;
};

using Save = std::function<bool(Db::Connection, const Shop &)>;

} // namespace

Q_DECLARE_METATYPE(Save)

namespace {

const QDateTime now(QDate(2026, 5, 31), QTime(9, 7, 2));

bool saleSaved(const SaleSaved &saved)
{
    if (saved.outcome != SaleSaved::Outcome::Saved)
        qWarning("%s%s", qPrintable(saved.result.error), qPrintable(saved.refusal));
    return saved.outcome == SaleSaved::Outcome::Saved;
}

bool done(const Result &r)
{
    if (!r)
        qWarning("%s", qPrintable(r.error));
    return r.ok();
}

// Whether another counter could take the shop's turn now (given back at once).
bool mayTakeTurn(OtherCounter &other)
{
    QString sql = turnSql();
    sql.replace(QLatin1String("pg_advisory_xact_lock"), QLatin1String("pg_try_advisory_xact_lock"));
    return other.value(sql.toUtf8()) == "t";
}

// A kind of save, and where in the program's source the transaction it
// takes the turn with is made ("<file under program/> <function>"); none
// for a save that takes no turn.
struct SaveKind
{
    const char *name;
    QString site;
    Save save;
};

// Every kind of save: a save that takes the turn late and has no row here
// fails everyLateTransactionHasARow().
QList<SaveKind> saveKinds()
{
    const QString anna = QStringLiteral("anna");
    return {
        {"consumption, the counter's number", QStringLiteral("sales/salerecord.cpp saveOnce"),
         Save([=](Db::Connection db, const Shop &s) {
             return saleSaved(SaleRecord::save(db, SaleFixture::threeCoffees(s.member), anna, now));
         })},
        {"consumption, a typed number", QStringLiteral("sales/salerecord.cpp saveOnce"),
         Save([=](Db::Connection db, const Shop &s) {
             SaleEntry e = SaleFixture::threeCoffees(s.member);
             e.number = QStringLiteral("XF260531-0099");
             return saleSaved(SaleRecord::save(db, e, anna, now));
         })},
        {"consumption edited", QStringLiteral("sales/saleedit.cpp saveOnce"),
         Save([](Db::Connection db, const Shop &s) {
             auto e = SaleEdit::load(db, s.sale);
             if (!e)
                 return false;
             e->loadedLines = e->lines;
             e->remark = QStringLiteral("改过");
             const SaleEdit::Edited edited = SaleEdit::save(db, s.sale, *e, now);
             return done(edited.outcome == SaleEdit::Edited::Outcome::Saved ? Result::done() : edited.result);
         })},
        {"recharge", QStringLiteral("sales/recharge.cpp saveOnce"),
         Save([=](Db::Connection db, const Shop &s) {
             RechargeEntry e;
             e.memberId = QString::number(s.member);
             e.cardKind = QStringLiteral("储值卡");
             e.date = e.expiry = QDate(2026, 5, 31);
             e.amount = QStringLiteral("100");
             return Recharge::save(db, e, anna).outcome == Recharge::Saved::Outcome::Saved;
         })},
        {"points exchange", QStringLiteral("membercare/pointsexchange.cpp saveOnce"),
         Save([=](Db::Connection db, const Shop &s) {
             const FormValues v{{"CustName", "张三"}, {"chance_title", "雨伞"}, {"Chance_No", "10"},
                                {"KH_ID", QString::number(s.member)}, {"salesdate", "2026-05-20"}, {"GK", "1"}};
             return PointsExchange::save(db, v, anna).kind == PointsExchange::Outcome::Saved;
         })},
        {"interaction", QStringLiteral("shared/data/saves/pickednames.cpp saveRowOnce"),
         Save([=](Db::Connection db, const Shop &s) {
             const FormValues v{{"KH_ID", QString::number(s.member)}, {"Action_Connect", "张三"}, {"ActionType", "电话"},
                                {"BeginTime", "2026/5/31 09:00:00"}, {"EndTime", "2026/5/31 09:30:00"}, {"Tixin", "0"}};
             return done(InteractionRecord::insert(db, v, anna, now.date()).result);
         })},
        {"feedback", QStringLiteral("shared/data/saves/pickednames.cpp saveRowOnce"),
         Save([=](Db::Connection db, const Shop &s) {
             const FormValues v{{"service_Begintime", "2026/5/30"}, {"KH_ID", QString::number(s.member)},
                                {"service_connect", "张三"}, {"service_type", "投诉"}, {"service_end", "0"}};
             return done(FeedbackRecord::insert(db, v, anna, now.date()).result);
         })},
        {"purchase order", QStringLiteral("stock/purchaseorder.cpp saveOnce"),
         Save([](Db::Connection db, const Shop &) {
             PurchaseEntry e;
             e.number = e.proposedNumber = QStringLiteral("JH2653190702");
             e.supplier = QStringLiteral("甲");
             e.date = QStringLiteral("2026/5/31");
             e.paid = QStringLiteral("8");
             e.lines = {{QStringLiteral("咖啡"), QString(), QStringLiteral("4"), QStringLiteral("2"), QStringLiteral("8")}, {}};
             e.total = PurchaseOrder::totals(e.lines).total;
             const PurchaseOrder::Saved saved = PurchaseOrder::save(db, e);
             return done(saved.outcome == PurchaseOrder::Outcome::Saved ? Result::done() : saved.result);
         })},
        {"supplier changed", QStringLiteral("stock/suppliers.cpp onSupplier"),
         Save([](Db::Connection db, const Shop &s) {
             return Suppliers::update(db, s.supplier, {{"GYS_MC", "甲"}, {"GYS_DH", "0571-1"}}) == Suppliers::Written::Done;
         })},
        {"supplier deleted", QStringLiteral("stock/suppliers.cpp onSupplier"),
         Save([](Db::Connection db, const Shop &s) {
             return Suppliers::remove(db, s.supplier) == Suppliers::Written::Done;
         })},
        {"product renamed", QStringLiteral("sales/productcatalogue.cpp renameOnce"),
         Save([](Db::Connection db, const Shop &s) {
             return done(ProductCatalogue::change(db, s.product, QStringLiteral("product"), QStringLiteral("拿铁")));
         })},
        {"operator added", QStringLiteral("shared/data/sessions/database.cpp insertChecked"),
         Save([](Db::Connection db, const Shop &) {
             return done(Operators::add(db, {QStringLiteral("bob"), QStringLiteral("1234"), QStringLiteral("3"), {}}));
         })},
        {"operator renamed", QStringLiteral("login/passwordchange.cpp applyOnce"),
         Save([](Db::Connection db, const Shop &) {
             const PasswordChange::Outcome changed = PasswordChange::apply(
                 db, {QStringLiteral("carl"), QStringLiteral("1234"), QStringLiteral("carla"), QStringLiteral("5678"),
                      QStringLiteral("5678")});
             return done(changed.status == PasswordChange::Status::Changed ? Result::done() : Result::failed(changed.reason));
         })},
        {"operator changed", QStringLiteral("login/operators.cpp modifyOnce"),
         Save([](Db::Connection db, const Shop &) {
             return done(Operators::modify(db, QStringLiteral("carl"), {QStringLiteral("carl"), QString(), QStringLiteral("2"), {}}));
         })},
        {"member type added", QStringLiteral("shared/data/sessions/database.cpp insertChecked"),
         Save([](Db::Connection db, const Shop &) {
             return done(LookupListEdit::add(db, LookupListEdit::memberTypes(),
                                             {QStringLiteral("银卡"), QStringLiteral("95"), QStringLiteral("0"), QStringLiteral("100000")}));
         })},
        {"member type renamed", QStringLiteral("members/lookuplistedit.cpp renameOnce"),
         Save([](Db::Connection db, const Shop &s) {
             return done(LookupListEdit::update(db, LookupListEdit::memberTypes(), s.memberType, 0, QStringLiteral("白金卡")));
         })},
        {"new member", QStringLiteral("shared/data/saves/pickednames.cpp saveRowOnce"),
         Save([=](Db::Connection db, const Shop &) {
             return done(MemberRecord::insert(db, MemberRecord::columnWrite({{"HY_XM", "李四"}}, anna, now.date())));
         })},
        {"member edited", QStringLiteral("shared/data/saves/pickednames.cpp saveRowOnce"),
         Save([=](Db::Connection db, const Shop &s) {
             const FormValues v{{"HY_XM", "张三"}, {"HY_LB", "金卡"}};
             return done(MemberRecord::update(db, s.member, MemberRecord::detailWrite(v, v, anna, now.date(), false),
                                              {{QStringLiteral("HY_LB"), {QStringLiteral("金卡"), s.memberType}}}));
         })},
        {"interaction edited", QStringLiteral("shared/data/saves/pickednames.cpp saveRowOnce"),
         Save([](Db::Connection db, const Shop &s) {
             const FormValues v{{"KH_ID", QString::number(s.member)}, {"ActionType", "电话"}, {"Tixin", "0"}};
             return done(InteractionRecord::update(db, s.interaction, v, now.date()));
         })},
        {"feedback edited", QStringLiteral("shared/data/saves/pickednames.cpp saveRowOnce"),
         Save([](Db::Connection db, const Shop &s) {
             const FormValues v{{"KH_ID", QString::number(s.member)}, {"service_type", "投诉"}, {"service_end", "0"}};
             return done(FeedbackRecord::update(db, s.feedback, v, now.date(),
                                                {{QStringLiteral("service_type"), {QStringLiteral("投诉"), s.feedbackType}}}));
         })},
        {"settings", QStringLiteral(""),
         Save([](Db::Connection db, const Shop &) {
             return done(DriveInfo::write(db, {{QStringLiteral("KH_name"), QStringLiteral("澄岚")}}));
         })},
    };
}

// Waits for the server's answer in poll(), as a counter without windows
// does, asking `meanwhile` between short slices of the wait.
class WaitWatching final : public Db::ServerWait::Wait
{
public:
    std::function<void()> meanwhile;
    bool until(int socket, bool write, int ms) override
    {
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            pollfd fd{socket, short(write ? POLLOUT : POLLIN), 0};
            const qint64 left = ms < 0 ? 20 : ms - waited.elapsed();
            const int ready = ::poll(&fd, 1, int(qBound(qint64(0), left, qint64(20))));
            if (ready != 0)
                return true;
            if (ms >= 0 && waited.elapsed() >= ms)
                return false;
            if (meanwhile)
                meanwhile();
        }
    }
};

// The site of a place in the program's source, as SaveKind names it.
QString siteOf(const std::source_location &where)
{
    const QString file = QString::fromUtf8(where.file_name());
    QString function = QString::fromUtf8(where.function_name());
    function.truncate(function.indexOf(QLatin1Char('(')));
    function = function.mid(qMax(function.lastIndexOf(QLatin1Char(':')), function.lastIndexOf(QLatin1Char(' '))) + 1);
    return file.mid(file.lastIndexOf(QLatin1String("/program/")) + 9) + QLatin1Char(' ') + function;
}

// The site of every transaction the program's source begins with
// Lock::Late, each in the function whose definition (a line at the margin
// naming it) comes last before it.
QStringList lateSitesInSource(const QString &program)
{
    static const QRegularExpression late(QStringLiteral(R"(\bTransaction\b.*\bLock::Late\b)"));
    static const QRegularExpression definition(QStringLiteral(R"(^[A-Za-z_].*?([A-Za-z_]\w*)\s*\()"));
    QStringList sites;
    QDirIterator files(program, {QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return {};
        QString function;
        for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
            if (line.trimmed().startsWith(QLatin1String("//")))
                continue;
            if (const QRegularExpressionMatch defined = definition.match(line); defined.hasMatch())
                function = defined.captured(1);
            if (late.match(line).hasMatch())
                sites << QDir(program).relativeFilePath(file.fileName()) + QLatin1Char(' ') + function;
        }
    }
    return sites;
}

} // namespace

class TestSaveTurns : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    QString address;
    Db::Connection db;
    ExchangeLog *log = nullptr;
    Shop shop;

private slots:
    void init()
    {
        // Reads the source alone.
        if (QTest::currentTestFunction() == QByteArrayView("everyLateTransactionHasARow"))
            return;
        if (!TestServer::available())
            QSKIP(qPrintable(TestServer::missing()));
        env = std::make_unique<TestEnvironment>();
        address = TestServer::newShippedDatabase();
        QVERIFY(!address.isEmpty());
        Db::close(address);
        QString error;
        db = TestServer::connectWatched(
            address,
            [this](std::unique_ptr<Db::Session> server) {
                auto logged = std::make_unique<ExchangeLog>(std::move(server));
                log = logged.get();
                return logged;
            },
            &error);
        QVERIFY2(db.isValid(), qPrintable(error));
    }
    void cleanup()
    {
        db = Db::Connection();
        if (!address.isEmpty())
            TestServer::drop(address);
        address.clear();
        env.reset();
    }

    // A transaction begun without the turn has none while it reads; its
    // first statement that writes takes it, and holds it to the COMMIT.
    void lateTransactionTakesItsTurnWithItsFirstWrite()
    {
        QVERIFY(Db::run(db, {QStringLiteral("insert into client_type (client_type, zkrate) values ('金卡', 85)"), {}}));
        OtherCounter other(address);
        Db::Transaction transaction(db, Db::Lock::Late);
        QVERIFY(transaction.isActive());
        QVERIFY(Db::scalar(db, {QStringLiteral("select count(*) from client_type"), {}}));
        QVERIFY(mayTakeTurn(other));
        QVERIFY(Db::run(db, {QStringLiteral("update client_type set zkrate = 90"), {}}));
        QVERIFY(!mayTakeTurn(other));
        QVERIFY(transaction.commit());
        QVERIFY(mayTakeTurn(other));
        QCOMPARE(SaleFixture::value(db, QStringLiteral("select zkrate from client_type")).toInt(), 90);
    }

    // A statement that writes though it does not begin as one goes out
    // without the turn: the transaction then keeps nothing of it.
    void lateTransactionNeverCommitsWithoutItsTurn()
    {
        QVERIFY(Db::run(db, {QStringLiteral("insert into client_type (client_type, zkrate) values ('金卡', 85)"), {}}));
        Db::Transaction transaction(db, Db::Lock::Late);
        QVERIFY(transaction.isActive());
        QVERIFY(Db::run(db, {QStringLiteral("with v as (select 90 as z) update client_type set zkrate = (select z from v)"), {}}));
        const Result committed = transaction.commit();
        QVERIFY(!committed);
        QVERIFY2(committed.error.startsWith(Reason::commitFailed()), qPrintable(committed.error));
        QCOMPARE(SaleFixture::value(db, QStringLiteral("select zkrate from client_type")).toInt(), 85);
    }

    // The numbers the counter walks through under the turn are each looked
    // up by the index of the folded numbers, never by reading every
    // consumption: the server's own expression is the index's.
    void serverClaimLooksEachNumberUpByTheIndex()
    {
        // A shop's consumptions of some months, the server's statistics gathered.
        QVERIFY(Db::run(db, {QStringLiteral("insert into sales (Sal_NO, indexflag) select 'XF' || g, g from generate_series(1, 20000) g"), {}}));
        QVERIFY(Db::run(db, {QStringLiteral("analyze sales"), {}}));
        const std::optional<QVariantList> counter = QVariantList{QStringLiteral("2026-05-31"), 4, QStringLiteral("XF")};
        const BoundSql claim = SalesNumber::claimSql(Dialect::of(db), counter, now.date());
        Db::Query plan(db);
        QVERIFY(plan.exec({QStringLiteral("explain ") + claim.sql, claim.values}));
        QStringList steps;
        while (plan.next())
            steps << plan.value(0).toString();
        QVERIFY2(steps.join(QLatin1Char(' ')).contains(QLatin1String("sales_no_folded")), qPrintable(steps.join(QLatin1Char('\n'))));
    }

    // Every save that takes the shop's turn takes it with all its writes in
    // one exchange, the COMMIT's next: the turn is held for those two. The
    // new member and the settings write one row in a transaction of their
    // own and take no turn. Each save's transaction is the one made where
    // its row says.
    void everySaveHoldsTheTurnForItsWritesAndCommit_data()
    {
        QTest::addColumn<Save>("save");
        QTest::addColumn<QString>("site");
        for (const SaveKind &kind : saveKinds())
            QTest::newRow(kind.name) << kind.save << kind.site;
    }
    void everySaveHoldsTheTurnForItsWritesAndCommit()
    {
        QFETCH(Save, save);
        QFETCH(QString, site);
        const bool takesTurn = !site.isEmpty();
        SaleFixture::shop(db);
        shop.member = SaleFixture::addMember(db, QStringLiteral("储值卡"), 1000, 10, 1000);
        shop.sale = SaleRecord::save(db, SaleFixture::threeCoffees(shop.member), QStringLiteral("anna"), now).saleId;
        QVERIFY(shop.sale > 0);
        shop.supplier = StockFixture::addSupplier(db, QStringLiteral("甲"));
        shop.product = SaleFixture::value(db, QStringLiteral("select id from product")).toLongLong();
        shop.memberType = SaleFixture::value(db, QStringLiteral("select id from client_type")).toLongLong();
        shop.interaction = InteractionRecord::insert(db, {{"KH_ID", QString::number(shop.member)}, {"ActionType", "电话"}},
                                                     QStringLiteral("anna"), now.date())
                               .result.newId;
        QVERIFY(Db::run(db, {QStringLiteral("insert into servertype (servertype) values ('投诉')"), {}}));
        shop.feedbackType = SaleFixture::value(db, QStringLiteral("select max(id) from servertype")).toLongLong();
        shop.feedback = FeedbackRecord::insert(db, {{"KH_ID", QString::number(shop.member)}, {"service_type", "投诉"}},
                                               QStringLiteral("anna"), now.date())
                            .result.newId;
        QVERIFY(shop.interaction > 0 && shop.feedback > 0);
        QVERIFY(Db::run(db, {QStringLiteral("insert into sys_user (user_name, user_pwd, Uright) values ('carl', ?, '3')"),
                             {Passwords::hash(QStringLiteral("1234"))}}));

        QStringList begunLate;
        Db::Transaction::watchLate([&](const std::source_location &where) { begunLate << siteOf(where); });
        const auto unwatched = qScopeGuard([] { Db::Transaction::watchLate({}); });
        log->exchanges.clear();
        QVERIFY(save(db, shop));
        QCOMPARE(begunLate, takesTurn ? QStringList{site} : QStringList{});

        // The save's one transaction: from its BEGIN to its COMMIT.
        const QList<ExchangeLog::Exchange> &all = log->exchanges;
        qsizetype begin = -1;
        qsizetype commit = -1;
        for (qsizetype i = 0; i < all.size(); ++i) {
            if (all.at(i).statements.constFirst() == QLatin1String("BEGIN")) {
                QCOMPARE(begin, -1);
                begin = i;
            }
            if (all.at(i).holds(QStringLiteral("COMMIT")))
                commit = i;
            QVERIFY2(!all.at(i).holds(QStringLiteral("ROLLBACK")), "the save began again");
        }
        QVERIFY(begin >= 0 && commit > begin);
        QList<qsizetype> turns;
        QList<qsizetype> writing;
        for (qsizetype i = begin; i < commit; ++i) {
            if (holdsTurn(all.at(i)))
                turns << i;
            if (all.at(i).wrote.contains(true))
                writing << i;
        }
        // Nothing is written outside the transaction.
        for (qsizetype i = 0; i < all.size(); ++i) {
            if (i < begin || i > commit)
                QVERIFY2(!all.at(i).wrote.contains(true), qPrintable(all.at(i).statements.join(QStringLiteral("; "))));
        }
        if (!takesTurn) {
            QVERIFY(turns.isEmpty());
            return;
        }
        // The turn taken once, with every write, in the exchange before the COMMIT's.
        QCOMPARE(turns.size(), 1);
        QCOMPARE(turns.constFirst(), commit - 1);
        QCOMPARE(writing, QList<qsizetype>{commit - 1});
        QCOMPARE(all.at(commit - 1).statements.constFirst(), turnSql());
    }

    // Another counter renames a name, as every rename does: under the turn,
    // the records that hold the name taking the new one; before it commits,
    // this counter saves a record of that name (the operator logged in here,
    // an entry or product picked). The save waits for the rename's turn and
    // stores the new name: it never writes the old one after the carry.
    void aRenameAndASaveOfItsNameNeverInterleave_data()
    {
        QTest::addColumn<QStringList>("rename"); // the other counter's statements, under the turn
        QTest::addColumn<Save>("save");
        QTest::addColumn<QString>("stored"); // what the save stored, read
        QTest::addColumn<QString>("name");
        const QString carl = QStringLiteral("carl");
        QTest::newRow("the operator, a new member")
            << QStringList{"update sys_user set user_name = 'carla' where user_name = 'carl'",
                           "update company set HY_CZZ = 'carla' where HY_CZZ = 'carl'"}
            << Save([=](Db::Connection db, const Shop &) {
                   return done(MemberRecord::insert(db, MemberRecord::columnWrite({{"HY_XM", "李四"}}, carl, now.date())));
               })
            << "select HY_CZZ from company where HY_XM = '李四'" << "carla";
        QTest::newRow("the operator, a member edited")
            << QStringList{"update sys_user set user_name = 'carla' where user_name = 'carl'",
                           "update company set HY_CZZ = 'carla' where HY_CZZ = 'carl'"}
            << Save([=](Db::Connection db, const Shop &s) {
                   const FormValues v{{"HY_XM", "张三"}, {"HY_LB", "金卡"}};
                   return done(MemberRecord::update(db, s.member, MemberRecord::detailWrite(v, v, carl, now.date(), false)));
               })
            << "select HY_CZZ from company where HY_XM = '张三'" << "carla";
        QTest::newRow("a member type, a new member")
            << QStringList{"update company set HY_LB = '白金卡' where HY_LB = '金卡'",
                           "update client_type set client_type = '白金卡' where client_type = '金卡'"}
            << Save([=](Db::Connection db, const Shop &s) {
                   const RowValues row = MemberRecord::columnWrite({{"HY_XM", "李四"}, {"HY_LB", "金卡"}}, carl, now.date());
                   return done(MemberRecord::insert(db, row, {{QStringLiteral("HY_LB"), {QStringLiteral("金卡"), s.memberType}}}));
               })
            << "select HY_LB from company where HY_XM = '李四'" << "白金卡";
        QTest::newRow("a product, a sale line")
            << QStringList{"update SalesMX set productname = '拿铁' where productname = '咖啡'",
                           "update product set product = '拿铁' where product = '咖啡'"}
            << Save([=](Db::Connection db, const Shop &s) {
                   SaleEntry e = SaleFixture::threeCoffees(s.member);
                   e.lines.first().productKey = s.product;
                   return saleSaved(SaleRecord::save(db, e, carl, now));
               })
            << "select productname from SalesMX order by id desc" << "拿铁";
        QTest::newRow("a feedback type, a feedback edited")
            << QStringList{"update service set service_type = '申诉' where service_type = '投诉'",
                           "update servertype set servertype = '申诉' where servertype = '投诉'"}
            << Save([](Db::Connection db, const Shop &s) {
                   const FormValues v{{"KH_ID", QString::number(s.member)}, {"service_type", "投诉"}, {"service_end", "0"}};
                   return done(FeedbackRecord::update(db, s.feedback, v, now.date(),
                                                      {{QStringLiteral("service_type"), {QStringLiteral("投诉"), s.feedbackType}}}));
               })
            << "select service_type from service" << "申诉";
    }
    void aRenameAndASaveOfItsNameNeverInterleave()
    {
        QFETCH(QStringList, rename);
        QFETCH(Save, save);
        QFETCH(QString, stored);
        QFETCH(QString, name);
        SaleFixture::shop(db);
        shop.member = SaleFixture::addMember(db, QStringLiteral("储值卡"), 1000, 10, 1000);
        shop.product = SaleFixture::value(db, QStringLiteral("select id from product")).toLongLong();
        shop.memberType = SaleFixture::value(db, QStringLiteral("select id from client_type")).toLongLong();
        QVERIFY(Db::run(db, {QStringLiteral("insert into servertype (servertype) values ('投诉')"), {}}));
        shop.feedbackType = SaleFixture::value(db, QStringLiteral("select max(id) from servertype")).toLongLong();
        shop.feedback = FeedbackRecord::insert(db, {{"KH_ID", QString::number(shop.member)}, {"service_type", "投诉"}},
                                               QStringLiteral("anna"), now.date())
                            .result.newId;
        const Result carl = Db::insert(db, {QStringLiteral("insert into sys_user (user_name, user_pwd, Uright) values ('carl', ?, '3')"),
                                            {Passwords::hash(QStringLiteral("1234"))}});
        QVERIFY(carl);
        QVERIFY(Db::run(db, {QStringLiteral("update company set HY_CZZ = 'carl'"), {}}));
        // Logged in here as carl.
        appState().OperatorId = carl.newId;
        appState().OperatorName = QStringLiteral("carl");

        // The other counter's rename, carried and not yet committed.
        OtherCounter other(address);
        QVERIFY(other.run("BEGIN"));
        QVERIFY(other.run(turnSql().toUtf8().constData()));
        for (const QString &statement : std::as_const(rename))
            QVERIFY(other.run(statement.toUtf8().constData()));

        // This counter saves meanwhile; the rename commits once the save is
        // seen waiting for the turn.
        bool committedWhileWaiting = false;
        WaitWatching wait;
        wait.meanwhile = [&] {
            if (committedWhileWaiting
                || other.value("select count(*) from pg_locks where locktype = 'advisory' and not granted") != "1")
                return;
            committedWhileWaiting = other.run("COMMIT");
        };
        Db::ServerWait::install(&wait);
        const auto uninstall = qScopeGuard([] { Db::ServerWait::install(nullptr); });
        const bool saved = save(db, shop);
        if (!committedWhileWaiting)
            QVERIFY(other.run("COMMIT"));
        QVERIFY(saved);
        QVERIFY2(committedWhileWaiting, "the save did not wait for the rename's turn");
        QCOMPARE(SaleFixture::value(db, stored).toString(), name);
    }

    // The table above holds every kind of save: each transaction that the
    // program's source begins with Lock::Late is one that a row's save makes
    // (above, where it is made is checked as it runs).
    void everyLateTransactionHasARow()
    {
        const QString source = qEnvironmentVariable("CLHY_SOURCE_DIR");
        QVERIFY2(!source.isEmpty(), "CLHY_SOURCE_DIR names the source tree (ctest sets it)");
        QStringList inSource = lateSitesInSource(QDir(source).filePath(QStringLiteral("program")));
        inSource.removeDuplicates();
        inSource.sort();
        QVERIFY(!inSource.isEmpty());
        QStringList inTable;
        for (const SaveKind &kind : saveKinds()) {
            if (!kind.site.isEmpty() && !inTable.contains(kind.site))
                inTable << kind.site;
        }
        inTable.sort();
        QCOMPARE(inSource, inTable);
    }
};

QTEST_MAIN(TestSaveTurns)
#include "tst_saveturns.moc"
