// What a window picked is what its save finds: a product, supplier, lookup
// entry or the operator logged in, picked (kept by its key as well as its
// text), then renamed, respelled, deleted, or renamed and back at another
// counter before the save. Each save stores the name its row holds now, or
// is refused naming the line or box, and books its stock, discount or owner
// accordingly.

#include "salefixture.h"
#include "stock/stockfixture.h"

#include "login/operators.h"
#include "membercare/feedbackrecord.h"
#include "membercare/interactionrecord.h"
#include "members/lookuplistedit.h"
#include "members/lookuplists.h"
#include "members/memberrecord.h"
#include "sales/membercard.h"
#include "sales/productcatalogue.h"
#include "sales/saleedit.h"
#include "sales/salerecord.h"
#include "stock/purchaseorder.h"
#include "stock/suppliers.h"

#include "shared/data/state/appstate.h"
#include "shared/data/state/passwords.h"

#include "support/testengines.h"
#include "support/testenvironment.h"

#include <QTest>

#include <functional>

namespace {

const QDateTime moment(QDate(2026, 5, 31), QTime(9, 7, 2));
const QDate today = moment.date();

// The name picked, and what another counter makes of it.
const QString picked = QStringLiteral("Ab茶");
const QString renamed = QStringLiteral("Ab茶新");
const QString respelled = QStringLiteral("ＡＢ茶"); // the same name written another way
const QString elsewhere = QStringLiteral("Cd茶");

enum class Between { Renamed, Respelled, Deleted, RenamedAndBack };

// What a save did: nothing said when it stored, else its refusal.
struct Said
{
    bool saved = false;
    QString words;
};

Said of(const Result &r)
{
    return {r.ok(), r.error};
}

// Fails the test, and goes on, where a fixture's write failed.
void ensure(bool ok, const char *what)
{
    QTest::qVerify(ok, what, "the fixture's write failed", __FILE__, __LINE__);
}

// The shop a kind works in, made in `db`, and the key of the row picked.
using Make = std::function<qint64(Db::Connection db)>;
// What another counter does to the row keyed `key`, on its own session.
using Rename = std::function<Result(Db::Connection other, qint64 key, const QString &name)>;
using Remove = std::function<bool(Db::Connection other, qint64 key)>;
// A window opened on `db` holding the pick; its save, later.
using SaveLater = std::function<Said(Db::Connection db)>;
using Open = std::function<SaveLater(Db::Connection db, const HeldNames::Picked &pick)>;
// What the save stored under the name, and the stock, discount or owner it
// left, as text.
using Read = std::function<QString(Db::Connection db, qint64 key)>;

struct Kind
{
    Make make;
    Rename rename;
    Remove remove;
    Open open;
    Read stored;
    Read after;
    // How a refusal names the box or line; empty: the save stands without
    // the row (a record's own name as stored, the owner).
    QString what;
    QString afterSaved;
    // What is stored when the row is gone and the save stands.
    QString storedWhenGone;
};

QString text(Db::Connection db, const QString &sql, const QVariantList &values = {})
{
    return SaleFixture::value(db, sql, values).toString();
}

Read reading(const QString &sql)
{
    return [sql](Db::Connection db, qint64) { return text(db, sql); };
}

// A save that needs nothing read when the window opens.
Open opening(const std::function<Said(Db::Connection db, const HeldNames::Picked &pick)> &save)
{
    return [save](Db::Connection, const HeldNames::Picked &pick) {
        return SaveLater([save, pick](Db::Connection db) { return save(db, pick); });
    };
}

qint64 memberOf(Db::Connection db)
{
    return SaleFixture::value(db, QStringLiteral("select min(HY_ID) from company")).toLongLong();
}

// A lookup list entry picked in a member or care dialog, added with the
// number boxes `values`.
Kind lookupKind(const LookupListEdit::ListDef &list, const QStringList &values)
{
    Kind k;
    k.make = [list, values](Db::Connection db) {
        ensure(LookupListEdit::add(db, list, QStringList{picked} + values).ok(), "entry");
        return SaleFixture::value(db, QStringLiteral("select max(id) from %1").arg(list.table)).toLongLong();
    };
    k.rename = [list](Db::Connection other, qint64 key, const QString &name) {
        return LookupListEdit::update(other, list, key, 0, name);
    };
    k.remove = [list](Db::Connection other, qint64 key) {
        return LookupListEdit::remove(other, list, key).status == LookupListEdit::Removal::Deleted;
    };
    return k;
}

// A product picked, in a shop with a member (张三, 储值卡, type 金卡 at 85 %),
// the product 咖啡 and the supplier 甲; the product picked has 100 in stock.
Kind productKind()
{
    Kind k;
    k.make = [](Db::Connection db) {
        SaleFixture::shop(db);
        SaleFixture::addMember(db, QStringLiteral("储值卡"), 1000, 10, 1000);
        StockFixture::addSupplier(db, QStringLiteral("甲"));
        return StockFixture::addProduct(db, picked, 100);
    };
    k.rename = [](Db::Connection other, qint64 key, const QString &name) {
        return ProductCatalogue::change(other, key, QStringLiteral("product"), name);
    };
    k.remove = [](Db::Connection other, qint64 key) {
        return ProductCatalogue::remove(other, key) == ProductCatalogue::Removed::Deleted;
    };
    return k;
}

Read stockOfPicked()
{
    return [](Db::Connection db, qint64 key) { return text(db, QStringLiteral("select kcl from product where id = ?"), {key}); };
}

SaleLine lineOf(const HeldNames::Picked &pick, const QString &quantity)
{
    return {pick.text, QString(), QStringLiteral("12"), QStringLiteral("10"), quantity, QStringLiteral("5"), pick.key};
}

// The consumption editor opened on the only sale: its remark changed and,
// with `pick`, a line of that product added in the editor.
SaveLater editSale(Db::Connection db, const std::optional<HeldNames::Picked> &pick)
{
    const qint64 sale = SaleFixture::value(db, QStringLiteral("select Sal_ID from sales")).toLongLong();
    auto e = SaleEdit::load(db, sale);
    ensure(e.has_value(), "sale loaded");
    if (!e)
        return [](Db::Connection) { return Said{false, QStringLiteral("not loaded")}; };
    e->loadedLines = e->lines;
    e->loadedSettlement = e->settlement();
    e->remark = QStringLiteral("改过");
    if (pick)
        e->lines.append(lineOf(*pick, QStringLiteral("1")));
    return [sale, entry = *e](Db::Connection db) {
        const SaleEdit::Edited edited = SaleEdit::save(db, sale, entry, moment);
        return Said{edited.outcome == SaleEdit::Edited::Outcome::Saved, edited.refusal + edited.result.error};
    };
}

// A sale of `pick` × 3 to the shop's member.
void sell(Db::Connection db, const HeldNames::Picked &pick)
{
    SaleEntry e = SaleFixture::threeCoffees(memberOf(db));
    e.lines = {lineOf(pick, QStringLiteral("3")), {}};
    ensure(SaleRecord::save(db, e, QStringLiteral("anna"), moment).outcome == SaleSaved::Outcome::Saved, "sale");
}

Said purchase(Db::Connection db, const HeldNames::Picked &supplier, const PurchaseLine &line)
{
    PurchaseEntry e;
    e.number = e.proposedNumber = QStringLiteral("JH2653190702");
    e.supplier = supplier.text;
    e.supplierKey = supplier.key;
    e.date = QStringLiteral("2026/5/31");
    e.paid = QStringLiteral("0");
    e.lines = {line, {}};
    e.total = PurchaseOrder::totals(e.lines).total;
    const PurchaseOrder::Saved saved = PurchaseOrder::save(db, e);
    return {saved.outcome == PurchaseOrder::Outcome::Saved, PurchaseOrder::said(saved) + saved.result.error};
}

QMap<QString, Kind> kinds()
{
    QMap<QString, Kind> all;
    const Read lastSaleLine = reading(QStringLiteral("select productname from SalesMX order by id desc"));

    Kind sale = productKind();
    sale.open = opening([](Db::Connection db, const HeldNames::Picked &pick) {
        SaleEntry e = SaleFixture::threeCoffees(memberOf(db));
        e.lines = {lineOf(pick, QStringLiteral("1")), {}};
        const SaleSaved saved = SaleRecord::save(db, e, QStringLiteral("anna"), moment);
        return Said{saved.outcome == SaleSaved::Outcome::Saved, saved.refusal + saved.result.error};
    });
    sale.stored = lastSaleLine;
    sale.after = stockOfPicked();
    sale.what = ProductCatalogue::lineProduct(0);
    sale.afterSaved = QStringLiteral("99");
    all.insert(QStringLiteral("sale line"), sale);

    Kind purchaseLine = productKind();
    purchaseLine.open = opening([](Db::Connection db, const HeldNames::Picked &pick) {
        return purchase(db, {QStringLiteral("甲"), 0},
                        {pick.text, QString(), QStringLiteral("4"), QStringLiteral("2"), QStringLiteral("8"), pick.key});
    });
    purchaseLine.stored = reading(QStringLiteral("select productname from JhMX"));
    purchaseLine.after = stockOfPicked();
    purchaseLine.what = ProductCatalogue::lineProduct(0);
    purchaseLine.afterSaved = QStringLiteral("102");
    all.insert(QStringLiteral("purchase line"), purchaseLine);

    // A line picked in the editor (the sale holds a line of 咖啡): the edit
    // books no stock, and keeps both lines.
    Kind editPicked = productKind();
    const Make makeShop = editPicked.make;
    editPicked.make = [makeShop](Db::Connection db) {
        const qint64 key = makeShop(db);
        sell(db, {QStringLiteral("咖啡"), 0});
        return key;
    };
    editPicked.open = [](Db::Connection db, const HeldNames::Picked &pick) { return editSale(db, pick); };
    editPicked.stored = lastSaleLine;
    editPicked.after = reading(QStringLiteral("select count(*) from SalesMX"));
    editPicked.what = ProductCatalogue::lineProduct(1);
    editPicked.afterSaved = QStringLiteral("2");
    all.insert(QStringLiteral("edit line, picked in the editor"), editPicked);

    // A stored line the editor loaded and leaves as it is: its product is
    // found by the name it was stored under; gone, the line keeps that name.
    Kind editLoaded = productKind();
    editLoaded.make = [makeShop](Db::Connection db) {
        const qint64 key = makeShop(db);
        sell(db, {picked, key});
        return key;
    };
    editLoaded.open = [](Db::Connection db, const HeldNames::Picked &) { return editSale(db, std::nullopt); };
    editLoaded.stored = lastSaleLine;
    editLoaded.after = reading(QStringLiteral("select count(*) from SalesMX"));
    editLoaded.afterSaved = QStringLiteral("1");
    editLoaded.storedWhenGone = picked;
    all.insert(QStringLiteral("edit line, as loaded"), editLoaded);

    // The member's type, and with it his discount at his next sale; a
    // member type at 90 %.
    const QStringList ninety = {QStringLiteral("90"), QStringLiteral("0"), QStringLiteral("0")};
    const Read newestDiscount = [](Db::Connection db, qint64) {
        const auto card = MemberCard::find(db, text(db, QStringLiteral("select max(HY_ID) from company")));
        return card ? card->discountRate : QStringLiteral("none");
    };
    const Read memberType = reading(QStringLiteral("select HY_LB from company order by HY_ID desc"));
    Kind typeAdded = lookupKind(LookupListEdit::memberTypes(), ninety);
    typeAdded.open = opening([](Db::Connection db, const HeldNames::Picked &pick) {
        const RowValues row = MemberRecord::columnWrite({{"HY_XM", "李四"}, {"HY_LB", pick.text}, {"HY_KLX", "储值卡"}},
                                                        QStringLiteral("anna"), today);
        return of(MemberRecord::insert(db, row, {{QStringLiteral("HY_LB"), pick}}));
    });
    typeAdded.stored = memberType;
    typeAdded.after = newestDiscount;
    typeAdded.what = QStringLiteral("会员类别");
    typeAdded.afterSaved = QStringLiteral("90");
    all.insert(QStringLiteral("member type, add"), typeAdded);

    // A member of type 金卡 (85 %) opened, taking the new type.
    Kind typeEdited = lookupKind(LookupListEdit::memberTypes(), ninety);
    const Make makeType = typeEdited.make;
    typeEdited.make = [makeType](Db::Connection db) {
        ensure(Db::run(db, {QStringLiteral("insert into client_type (client_type, zkrate) values ('金卡', 85)"), {}}).ok(),
               "type");
        SaleFixture::addMember(db, QStringLiteral("储值卡"));
        return makeType(db);
    };
    typeEdited.open = opening([](Db::Connection db, const HeldNames::Picked &pick) {
        const FormValues values{{"HY_XM", "张三"}, {"HY_LB", pick.text}, {"HY_KLX", "储值卡"}};
        const RowValues row = MemberRecord::detailWrite(values, values, QStringLiteral("anna"), today, false);
        return of(MemberRecord::update(db, memberOf(db), row, {{QStringLiteral("HY_LB"), pick}}));
    });
    typeEdited.stored = memberType;
    typeEdited.after = newestDiscount;
    typeEdited.what = QStringLiteral("会员类别");
    typeEdited.afterSaved = QStringLiteral("90");
    all.insert(QStringLiteral("member type, edit"), typeEdited);

    // The care records, of a member who is there.
    const auto withMember = [](Kind k) {
        const Make make = k.make;
        k.make = [make](Db::Connection db) {
            SaleFixture::addMember(db, QStringLiteral("储值卡"));
            return make(db);
        };
        return k;
    };
    Kind interaction = withMember(lookupKind(LookupListEdit::interactionTypes(), {}));
    interaction.open = opening([](Db::Connection db, const HeldNames::Picked &pick) {
        const FormValues v{{"KH_ID", QString::number(memberOf(db))}, {"Action_Connect", "张三"}, {"ActionType", pick.text},
                           {"Tixin", "0"}};
        return of(InteractionRecord::insert(db, v, QStringLiteral("anna"), today, {{QStringLiteral("ActionType"), pick}}).result);
    });
    interaction.stored = reading(QStringLiteral("select ActionType from KH_ACT"));
    interaction.after = reading(QStringLiteral("select Action_CZZ from KH_ACT"));
    interaction.what = QStringLiteral("交往类型");
    interaction.afterSaved = QStringLiteral("anna");
    all.insert(QStringLiteral("interaction type, add"), interaction);

    // A feedback of type 投诉 opened in the detail dialog, taking the new type.
    Kind feedback = withMember(lookupKind(LookupListEdit::feedbackTypes(), {}));
    const Make makeFeedbackType = feedback.make;
    feedback.make = [makeFeedbackType](Db::Connection db) {
        const qint64 key = makeFeedbackType(db);
        const FormValues v{{"KH_ID", QString::number(memberOf(db))}, {"service_connect", "张三"}, {"service_type", "投诉"},
                           {"service_end", "0"}};
        ensure(bool(FeedbackRecord::insert(db, v, QStringLiteral("anna"), today)), "feedback");
        return key;
    };
    feedback.open = opening([](Db::Connection db, const HeldNames::Picked &pick) {
        const qint64 id = SaleFixture::value(db, QStringLiteral("select id from service")).toLongLong();
        const FormValues v{{"KH_ID", QString::number(memberOf(db))}, {"CustName", "A001"}, {"service_connect", "张三"},
                           {"service_type", pick.text}, {"service_end", "0"}};
        return of(FeedbackRecord::update(db, id, v, today, {{QStringLiteral("service_type"), pick}}));
    });
    feedback.stored = reading(QStringLiteral("select service_type from service"));
    feedback.after = reading(QStringLiteral("select service_CZZ from service"));
    feedback.what = QStringLiteral("反馈类型");
    feedback.afterSaved = QStringLiteral("anna");
    all.insert(QStringLiteral("feedback type, edit"), feedback);

    Kind feedbackProduct = productKind();
    feedbackProduct.open = opening([](Db::Connection db, const HeldNames::Picked &pick) {
        const FormValues v{{"KH_ID", QString::number(memberOf(db))}, {"service_connect", "张三"}, {"service_type", "投诉"},
                           {"service_product", pick.text}, {"service_end", "0"}};
        return of(
            FeedbackRecord::insert(db, v, QStringLiteral("anna"), today, {{QStringLiteral("service_product"), pick}}).result);
    });
    feedbackProduct.stored = reading(QStringLiteral("select service_product from service"));
    feedbackProduct.after = reading(QStringLiteral("select service_CZZ from service"));
    feedbackProduct.what = QStringLiteral("相关产品");
    feedbackProduct.afterSaved = QStringLiteral("anna");
    all.insert(QStringLiteral("feedback's product"), feedbackProduct);

    // The supplier of a purchase order of 咖啡, and his totals.
    Kind supplier;
    supplier.make = [](Db::Connection db) {
        SaleFixture::shop(db);
        return StockFixture::addSupplier(db, picked);
    };
    supplier.rename = [](Db::Connection other, qint64 key, const QString &name) {
        Result why;
        const Suppliers::Written written = Suppliers::update(other, key, {{"GYS_MC", name}, {"GYS_FKFS", "月结"}}, {}, &why);
        return written == Suppliers::Written::Done ? Result::done() : Result::failed(QStringLiteral("改名失败"), why.error);
    };
    supplier.remove = [](Db::Connection other, qint64 key) { return Suppliers::remove(other, key) == Suppliers::Written::Done; };
    supplier.open = opening([](Db::Connection db, const HeldNames::Picked &pick) {
        return purchase(db, pick, {QStringLiteral("咖啡"), QString(), QStringLiteral("4"), QStringLiteral("2"), QStringLiteral("8")});
    });
    supplier.stored = reading(QStringLiteral("select GYS_MC from Jhd"));
    supplier.after = [](Db::Connection db, qint64 key) {
        return text(db, QStringLiteral("select GYS_ZJE from GYS where GYS_ID = ?"), {key});
    };
    supplier.what = QStringLiteral("供应商");
    supplier.afterSaved = QStringLiteral("1008");
    all.insert(QStringLiteral("supplier"), supplier);

    // The operator logged in at this counter owns the member he adds; his
    // row gone, the name he logged in with stands.
    Kind op;
    op.make = [](Db::Connection db) {
        const Result added = Db::insert(db, {QStringLiteral("insert into sys_user (user_name, user_pwd, Uright) values (?, ?, '3')"),
                                             {picked, Passwords::hash(QStringLiteral("1234"))}});
        ensure(added.ok(), "operator");
        appState().OperatorId = added.newId;
        appState().OperatorName = picked;
        return added.newId;
    };
    op.rename = [](Db::Connection other, qint64 key, const QString &name) {
        return Operators::modify(other, text(other, QStringLiteral("select user_name from sys_user where User_id = ?"), {key}),
                                 {name, QString(), QStringLiteral("3"), {}});
    };
    op.remove = [](Db::Connection other, qint64 key) { return Operators::remove(other, key).status == Operators::Removal::Deleted; };
    op.open = opening([](Db::Connection db, const HeldNames::Picked &pick) {
        return of(MemberRecord::insert(db, MemberRecord::columnWrite({{"HY_XM", "李四"}}, pick.text, today)));
    });
    op.stored = reading(QStringLiteral("select HY_CZZ from company"));
    op.after = reading(QStringLiteral("select count(*) from company"));
    op.afterSaved = QStringLiteral("1");
    op.storedWhenGone = picked;
    all.insert(QStringLiteral("the operator"), op);
    return all;
}

} // namespace

Q_DECLARE_METATYPE(Between)

class TestPickedNames : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestEngines::addRows(); }
    void init() { TestEngines::skipUnavailable(); }

    void whatAWindowPickedIsWhatItsSaveFinds_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<Between>("between");
        const QList<std::pair<const char *, Between>> events = {{"renamed", Between::Renamed},
                                                                {"renamed to another spelling", Between::Respelled},
                                                                {"deleted", Between::Deleted},
                                                                {"renamed and back", Between::RenamedAndBack}};
        for (const QString &kind : kinds().keys()) {
            for (const auto &[name, between] : events)
                QTest::addRow("%s, %s", qPrintable(kind), name) << kind << between;
        }
    }
    void whatAWindowPickedIsWhatItsSaveFinds()
    {
        QFETCH(QString, kind);
        QFETCH(Between, between);
        const Kind k = kinds().value(kind);
        TestEnvironment env;
        Db::Connection db = env.useDatabase(TestEngines::current());
        const qint64 key = k.make(db);
        QVERIFY(key > 0);
        // The window picks it, and holds it open.
        const SaveLater save = k.open(db, {picked, key});

        // Another counter, on a session of its own.
        QSqlError error;
        Db::Connection other = db.another(&error);
        QVERIFY2(other.isValid(), qPrintable(error.text()));
        auto renameTo = [&](const QString &name) {
            const Result r = k.rename(other, key, name);
            QVERIFY2(r, qPrintable(r.error));
        };
        QString now = picked;
        switch (between) {
        case Between::Renamed: renameTo(now = renamed); break;
        case Between::Respelled: renameTo(now = respelled); break;
        case Between::RenamedAndBack:
            renameTo(elsewhere);
            renameTo(picked);
            break;
        case Between::Deleted: QVERIFY(k.remove(other, key)); break;
        }
        other = Db::Connection();

        const QString storedBefore = k.stored(db, key);
        const QString afterBefore = k.after(db, key);
        const Said said = save(db);
        const bool gone = between == Between::Deleted;
        if (gone && !k.what.isEmpty()) {
            // Refused, naming the line or box and what happened elsewhere,
            // and nothing written.
            QVERIFY2(!said.saved, qPrintable(said.words));
            QCOMPARE(said.words, HeldNames::goneRefusal(k.what, picked));
            QVERIFY(said.words.contains(QStringLiteral("已在其他工作站删除")));
            QCOMPARE(k.stored(db, key), storedBefore);
            QCOMPARE(k.after(db, key), afterBefore);
            return;
        }
        QVERIFY2(said.saved, qPrintable(said.words));
        // Stored under the name its row holds now, and booked so.
        QCOMPARE(k.stored(db, key), gone ? k.storedWhenGone : now);
        QCOMPARE(k.after(db, key), k.afterSaved);
    }
};

QTEST_GUILESS_MAIN(TestPickedNames)
#include "tst_pickednames.moc"
