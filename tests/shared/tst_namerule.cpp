// One rule for names wherever a typed name meets the stored ones: every kind
// of name the program keeps apart, every way of writing a held name that
// reads as it (letter case, full-width forms, each kind of invisible
// character, composed and decomposed accents), and every road by which a
// typed name meets the stored ones (an add, a rename, the import, a sale
// line, a purchase line, a search, the member-number question and box), on
// both engines.

#include "login/memberimport.h"
#include "login/memorysource.h"
#include "login/operators.h"
#include "login/passwordchange.h"
#include "mainwindow/listqueries.h"
#include "mainwindow/memberlookup.h"
#include "mainwindow/quicksearch.h"
#include "members/lookuplistedit.h"
#include "members/memberpicker.h"
#include "members/memberrecord.h"
#include "sales/membercard.h"
#include "sales/productcatalogue.h"
#include "sales/salerecord.h"
#include "stock/purchaseorder.h"
#include "stock/stockreport.h"
#include "stock/suppliers.h"

#include "shared/data/sessions/database.h"
#include "shared/data/sessions/dialect.h"
#include "shared/data/schema/schema.h"
#include "shared/data/names/namedentry.h"
#include "shared/data/names/textfold.h"

#include "sales/salefixture.h"
#include "support/namespellings.h"
#include "support/tablerows.h"
#include "support/testengines.h"
#include "support/testenvironment.h"

#include <QTest>

namespace {

enum class Kind { Operator, Product, Supplier, MemberType, ConsumptionMode, InteractionType, FeedbackType };

// A held name and a way of writing it.
struct Spelling
{
    QString label;
    QString held;
    QString typed;
};

QList<Spelling> spellings()
{
    QList<Spelling> out;
    for (const NameSpellings::Spelling &s : NameSpellings::ofVip())
        out.append({QString::fromLatin1(s.label), QStringLiteral("vip"), s.text});
    out.append({QStringLiteral("decomposed"), NameSpellings::joseComposed(), NameSpellings::joseDecomposed()});
    out.append({QStringLiteral("decomposed capitals"), NameSpellings::joseComposed(), NameSpellings::u(u"JOSE\u0301")});
    return out;
}

// The names each kind holds at the start of every test.
const QStringList &heldNames()
{
    static const QStringList names = {QStringLiteral("vip"), QStringLiteral("other"), NameSpellings::joseComposed()};
    return names;
}

const LookupListEdit::ListDef &listOf(Kind kind)
{
    switch (kind) {
    case Kind::MemberType: return LookupListEdit::memberTypes();
    case Kind::ConsumptionMode: return LookupListEdit::consumptionModes();
    case Kind::InteractionType: return LookupListEdit::interactionTypes();
    default: return LookupListEdit::feedbackTypes();
    }
}

FormValues supplierBoxes(const QString &name)
{
    return {{"GYS_MC", name}, {"GYS_FKFS", "月结"}, {"GYS_WFJE", "0"}, {"gys_ZJE", "0"}, {"Gys_ZSL", "0"}};
}

// What an add of `name` says: empty when it was added.
QString add(Db::Connection db, Kind kind, const QString &name)
{
    switch (kind) {
    case Kind::Operator: return Operators::add(db, {name, QStringLiteral("pw"), QStringLiteral("3"), {}}).error;
    case Kind::Product: {
        ProductCatalogue::NewProduct p;
        p.name = name;
        p.unit = QStringLiteral("个");
        p.stock = QStringLiteral("100");
        const ProductCatalogue::Added added = ProductCatalogue::add(db, p);
        return added.outcome == ProductCatalogue::Added::Outcome::Added ? QString() : added.message();
    }
    case Kind::Supplier: return Suppliers::add(db, supplierBoxes(name)).error;
    default: return LookupListEdit::add(db, listOf(kind), {name}).error;
    }
}

// The table and column of a kind's names, and its key.
struct Stored
{
    const char *table;
    const char *column;
    const char *key;
};

Stored storedOf(Kind kind)
{
    switch (kind) {
    case Kind::Operator: return {"sys_user", "user_name", "User_id"};
    case Kind::Product: return {"product", "product", "id"};
    case Kind::Supplier: return {"GYS", "GYS_MC", "GYS_ID"};
    default: return {nullptr, nullptr, "id"};
    }
}

QString tableOf(Kind kind)
{
    const Stored s = storedOf(kind);
    return s.table ? QLatin1String(s.table) : listOf(kind).table;
}

QString columnOf(Kind kind)
{
    const Stored s = storedOf(kind);
    return s.column ? QLatin1String(s.column) : listOf(kind).columns.first();
}

// The names a kind holds, exactly as stored, in stored order.
QStringList namesOf(Db::Connection db, Kind kind)
{
    const Dialect &sql = Dialect::of(db);
    return TableRows::column(db, {QStringLiteral("select %1 from %2 order by %3")
                                      .arg(sql.exact(Dialect::name(columnOf(kind))), Dialect::name(tableOf(kind)),
                                           Dialect::name(QLatin1String(storedOf(kind).key))),
                                  {}});
}

// The key of the kind's one row whose name reads as `name`.
qint64 keyOf(Db::Connection db, Kind kind, const QString &name)
{
    const Dialect &sql = Dialect::of(db);
    const QStringList keys = TableRows::column(db, {QStringLiteral("select %1 from %2 where %3 = ?")
                                                        .arg(Dialect::name(QLatin1String(storedOf(kind).key)),
                                                             Dialect::name(tableOf(kind)), sql.nameKey(Dialect::name(columnOf(kind)))),
                                                    {TextFold::nameKey(name)}});
    [&] { QCOMPARE(keys.size(), 1); }();
    return keys.value(0).toLongLong();
}

// What a rename of the kind's "other" to `name` says: empty when renamed.
QString renameOther(Db::Connection db, Kind kind, const QString &name)
{
    const qint64 other = keyOf(db, kind, QStringLiteral("other"));
    switch (kind) {
    case Kind::Operator: {
        const PasswordChange::Outcome changed =
            PasswordChange::apply(db, {QStringLiteral("other"), QStringLiteral("pw"), name, QStringLiteral("pw"), QStringLiteral("pw")});
        if (changed.status == PasswordChange::Status::EmptyName)
            return Operators::nameEmpty();
        return changed.status == PasswordChange::Status::Changed ? QString() : changed.reason;
    }
    case Kind::Product: return ProductCatalogue::change(db, other, QStringLiteral("product"), name).error;
    case Kind::Supplier: {
        Result why;
        return Suppliers::update(db, other, supplierBoxes(name), {}, &why) == Suppliers::Written::Done ? QString() : why.error;
    }
    default: return LookupListEdit::update(db, listOf(kind), other, 0, name).error;
    }
}

// The refusals of a held name and of one that reads as nothing.
QString takenOf(Kind kind)
{
    switch (kind) {
    case Kind::Operator: return Operators::nameTaken();
    case Kind::Product: return QStringLiteral("该产品已存在，不能重复添加!");
    case Kind::Supplier: return Suppliers::nameTaken();
    default: return LookupListEdit::nameTaken();
    }
}

QString emptyOf(Kind kind)
{
    switch (kind) {
    case Kind::Operator: return Operators::nameEmpty();
    case Kind::Product: return QStringLiteral("产品名不能为空");
    case Kind::Supplier: return Suppliers::nameMissingMessage();
    default: return listOf(kind).emptyName;
    }
}

// Every kind, named; everyUniqueNameIsAKind() holds it to the tables.
const QList<std::pair<const char *, Kind>> &kinds()
{
    static const QList<std::pair<const char *, Kind>> all = {
        {"operator", Kind::Operator},
        {"product", Kind::Product},
        {"supplier", Kind::Supplier},
        {"member type", Kind::MemberType},
        {"consumption mode", Kind::ConsumptionMode},
        {"interaction type", Kind::InteractionType},
        {"feedback type", Kind::FeedbackType},
    };
    return all;
}

void addKinds()
{
    QTest::addColumn<Kind>("kind");
    for (const auto &[label, kind] : kinds())
        QTest::newRow(label) << kind;
}

double stockOf(Db::Connection db, const QString &product)
{
    return SaleFixture::value(db, QStringLiteral("select kcl from product where %1 = ?")
                                      .arg(Dialect::of(db).exact(QStringLiteral("product"))),
                              {product})
        .toDouble();
}

// The distinct texts of `column` in `table`, exactly as stored, sorted.
QStringList distinctOf(Db::Connection db, const QString &table, const QString &column)
{
    QStringList texts = TableRows::column(
        db, {QStringLiteral("select distinct %1 from %2").arg(Dialect::of(db).exact(column), table), {}});
    texts.sort();
    return texts;
}

// Twins as an old shop holds them: names of one list that read as one,
// written straight in past the index that now keeps them apart.
void holdTwins(Db::Connection db, const QString &table, const QList<QVariantMap> &rows)
{
    QVERIFY(Db::run(db, {QStringLiteral("drop index %1").arg(Dialect::name(table + QStringLiteral("_name_key"))), {}}));
    for (const QVariantMap &row : rows)
        QVERIFY(TableRows::insert(db, table, row) > 0);
}

// The member keys a list of members of a type holds, newest first.
QStringList membersOfType(Db::Connection db, const QString &type)
{
    return TableRows::column(db, ListQueries::membersOfType(type, TestEnvironment::rights(QStringLiteral("1")),
                                                            QStringLiteral("anna"))
                                     .keysSql());
}

} // namespace

Q_DECLARE_METATYPE(Kind)

class TestNameRule : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    Db::Connection db;

private slots:
    void initTestCase_data() { TestEngines::addRows(); }
    void init()
    {
        if (TestEngines::skipUnavailable())
            return;
        env = std::make_unique<TestEnvironment>();
        db = env->useDatabase(TestEngines::current());
        QVERIFY(db.isValid());
        for (const auto &[label, kind] : kinds()) {
            for (const QString &name : heldNames())
                QCOMPARE(add(db, kind, name), QString());
        }
    }
    void cleanup()
    {
        db = Db::Connection();
        env.reset();
    }

    // Every name the tables keep unique (an index of unique names) is a kind
    // tried here: one the tables gain fails until its roads are written.
    void everyUniqueNameIsAKind()
    {
        QStringList declared;
        for (const TableDef &table : Schema::mainTables()) {
            for (const IndexDef &index : table.indexes) {
                if (index.uniqueName)
                    declared << (table.name + QLatin1Char('.') + index.columns.first()).toLower();
            }
        }
        QStringList tried;
        for (const auto &[label, kind] : kinds())
            tried << (tableOf(kind) + QLatin1Char('.') + columnOf(kind)).toLower();
        declared.sort();
        tried.sort();
        QCOMPARE(tried, declared);
    }

    void addingAHeldNameIsRefused_data() { addKinds(); }
    void addingAHeldNameIsRefused()
    {
        QFETCH(Kind, kind);
        for (const Spelling &s : spellings())
            QVERIFY2(add(db, kind, s.typed) == takenOf(kind), qPrintable(s.label));
        for (const NameSpellings::Spelling &s : NameSpellings::ofNothing())
            QVERIFY2(add(db, kind, s.text) == emptyOf(kind), s.label);
        QCOMPARE(namesOf(db, kind).mid(namesOf(db, kind).size() - heldNames().size()), heldNames());
        QCOMPARE(add(db, kind, QStringLiteral("vip2")), QString());
    }

    void renamingOntoAHeldNameIsRefused_data() { addKinds(); }
    void renamingOntoAHeldNameIsRefused()
    {
        QFETCH(Kind, kind);
        const QStringList before = namesOf(db, kind);
        for (const Spelling &s : spellings())
            QVERIFY2(renameOther(db, kind, s.typed) == takenOf(kind), qPrintable(s.label));
        for (const NameSpellings::Spelling &s : NameSpellings::ofNothing())
            QVERIFY2(renameOther(db, kind, s.text) == emptyOf(kind), s.label);
        QCOMPARE(namesOf(db, kind), before);
        // Renamed to another spelling of its own name, or to a free one.
        QCOMPARE(renameOther(db, kind, QStringLiteral("ＯＴＨＥＲ")), QString());
        QCOMPARE(renameOther(db, kind, QStringLiteral("vip2")), QString());
    }

    // A name is stored as the eye reads it: an add or a rename with
    // characters that show nothing stores it without them; an emoji keeps
    // the joiners and selectors that make it the picture it shows.
    void addsAndRenamesStoreTheNameAsShown_data() { addKinds(); }
    void addsAndRenamesStoreTheNameAsShown()
    {
        QFETCH(Kind, kind);
        const QString family = NameSpellings::u(u"\U0001F468\u200D\U0001F469\u200D\U0001F467店");
        QCOMPARE(add(db, kind, NameSpellings::u(u"\uFEFFne\u200Bw\u2060 ")), QString());
        QCOMPARE(add(db, kind, QStringLiteral("\u2764\uFE0F") + family), QString());
        QCOMPARE(renameOther(db, kind, NameSpellings::u(u"oth\u00ADer\u200B2")), QString());
        const QStringList names = namesOf(db, kind);
        QVERIFY2(names.contains(QStringLiteral("new")), qPrintable(names.join(QLatin1Char(','))));
        QVERIFY2(names.contains(QStringLiteral("\u2764\uFE0F") + family), qPrintable(names.join(QLatin1Char(','))));
        QVERIFY2(names.contains(QStringLiteral("other2")), qPrintable(names.join(QLatin1Char(','))));
        for (const QString &name : names) {
            for (const QChar c : name)
                QVERIFY2(c.unicode() != 0x200B && c.unicode() != 0xFEFF && c.unicode() != 0x2060 && c.unicode() != 0xAD,
                         qPrintable(name));
        }
    }

    // 用户管理 looks the operator up by the rule for names: his name typed
    // with a character that shows nothing is his name, and renames nothing.
    void anOperatorTypedWithAnInvisibleIsNotRenamed()
    {
        const Operators::Input input{QStringLiteral("vip\u200B"), {}, QStringLiteral("3"), {}};
        Operators::Renamed renamed;
        QVERIFY(Operators::modify(db, QStringLiteral("vip\u200B"), input, &renamed));
        QCOMPARE(namesOf(db, Kind::Operator).filter(QStringLiteral("vip")), QStringList{QStringLiteral("vip")});
        QCOMPARE(renamed.from, QString());
    }

    // A member's name is stored as the eye reads it; one of nothing but
    // such characters is no name.
    void memberNamesAreStoredAsShown()
    {
        FormValues values{{"HY_XM", NameSpellings::u(u"\uFEFF李\u200B四 ")}, {"HY_NO", "A9"}, {"HY_YE", "0"},
                          {"HY_JF", "0"}, {"HY_ZJE", "0"}, {"HY_CS", "0"}};
        QVERIFY2(MemberRecord::check(values).passed, qPrintable(MemberRecord::check(values).message));
        const RowValues row = MemberRecord::columnWrite(values, QStringLiteral("anna"), QDate(2026, 5, 31), MemberRecord::CardColumns::Write);
        QCOMPARE(row.value(QStringLiteral("HY_XM")).toString(), NameSpellings::u(u"李四"));
        values.insert(QStringLiteral("HY_XM"), QStringLiteral("\u200B\u2060"));
        QCOMPARE(MemberRecord::check(values).message, QStringLiteral("姓名不能为空"));
    }

    // The import leaves out the products and member types of names the shop
    // holds, counting them, and a member brought with such a type takes the
    // shop's.
    void importLeavesHeldNamesOut()
    {
        MemorySource source;
        MemorySource::Table members{{"HY_XM", "HY_LB", "HY_KLX"}, {}};
        MemorySource::Table products{{"product", "dw"}, {}};
        MemorySource::Table types{{"client_type", "Zkrate"}, {}};
        for (const Spelling &s : spellings()) {
            members.rows.append({s.label, s.typed, QStringLiteral("储值卡")});
            products.rows.append({s.typed, QStringLiteral("个")});
            types.rows.append({s.typed, 90});
        }
        products.rows.append({QStringLiteral("新品"), QStringLiteral("个")});
        types.rows.append({QStringLiteral("新类"), 80});
        source.add(QStringLiteral("company"), members);
        source.add(QStringLiteral("product"), products);
        source.add(QStringLiteral("client_type"), types);
        const MemberImport::Outcome imported =
            MemberImport::run(db, source, {QStringLiteral("company"), {{"HY_XM", "HY_XM"}}, QStringLiteral("anna")});
        QCOMPARE(imported.status, MemberImport::Status::Imported);
        const int count = int(spellings().size());
        QCOMPARE(imported.members, count);
        QCOMPARE(imported.products, 1);
        QCOMPARE(imported.productsLeftOut, count);
        QCOMPARE(imported.memberTypes, 1);
        QCOMPARE(imported.memberTypesLeftOut, count);
        QVERIFY2(MemberImport::message(imported).contains(QStringLiteral("有 %1 个会员类别").arg(count)),
                 qPrintable(MemberImport::message(imported)));
        QCOMPARE(namesOf(db, Kind::Product), heldNames() + QStringList{"新品"});
        QCOMPARE(namesOf(db, Kind::MemberType), heldNames() + QStringList{"新类"});
        QCOMPARE(distinctOf(db, QStringLiteral("company"), QStringLiteral("HY_LB")),
                 (QStringList{NameSpellings::joseComposed(), QStringLiteral("vip")}));
        // Charged at the rate of the shop's own type.
        QCOMPARE(SaleFixture::value(db, QStringLiteral("select count(*) from company a, client_type b where a.HY_LB = b.client_type"
                                                       " and b.zkrate = 100")).toInt(),
                 count);
    }

    // A sale line names the product its name reads as: that product's stock
    // goes down, and the line is stored under its name.
    void saleLinesNameTheHeldProduct()
    {
        SaleFixture::shop(db);
        const qint64 member = SaleFixture::addMember(db, QStringLiteral("储值卡"), 10000);
        int n = 0;
        QHash<QString, double> stock{{QStringLiteral("vip"), 100}, {NameSpellings::joseComposed(), 100}};
        for (const Spelling &s : spellings()) {
            SaleEntry entry = SaleFixture::threeCoffees(member);
            entry.number = QStringLiteral("T%1").arg(++n);
            entry.proposedNumber.clear();
            entry.lines = {{s.typed, {}, QStringLiteral("12"), QStringLiteral("10"), QStringLiteral("2"), QStringLiteral("0")}, {}};
            const SaleSaved saved = SaleRecord::save(db, entry, QStringLiteral("anna"), QDateTime(QDate(2026, 5, 31), QTime(9, 0)));
            QVERIFY2(saved.outcome == SaleSaved::Outcome::Saved, qPrintable(s.label + saved.refusal + saved.result.error));
            stock[s.held] -= 2;
            QCOMPARE(stockOf(db, s.held), stock.value(s.held));
        }
        QCOMPARE(stockOf(db, QStringLiteral("other")), 100.0);
        QCOMPARE(distinctOf(db, QStringLiteral("SalesMX"), QStringLiteral("productname")),
                 (QStringList{NameSpellings::joseComposed(), QStringLiteral("vip")}));
    }

    // A purchase line names the product its name reads as, the order the
    // supplier its name reads as: their stock and totals go up, and the
    // order and its lines are stored under their names.
    void purchaseLinesNameTheHeldProductAndSupplier()
    {
        int n = 0;
        QHash<QString, double> stock{{QStringLiteral("vip"), 100}, {NameSpellings::joseComposed(), 100}};
        QHash<QString, double> bought;
        for (const Spelling &s : spellings()) {
            PurchaseEntry entry;
            entry.number = QStringLiteral("JH%1").arg(++n);
            entry.supplier = s.typed;
            entry.date = QStringLiteral("2024/3/5");
            entry.paid = QStringLiteral("0");
            entry.lines = {{s.typed, {}, QStringLiteral("1.5"), QStringLiteral("2"), QStringLiteral("3")}, {}};
            entry.total = QStringLiteral("3");
            const PurchaseOrder::Saved saved = PurchaseOrder::save(db, entry);
            QVERIFY2(saved.outcome == PurchaseOrder::Outcome::Saved, qPrintable(s.label + saved.refusal + saved.result.error));
            stock[s.held] += 2;
            bought[s.held] += 3;
            QCOMPARE(stockOf(db, s.held), stock.value(s.held));
            QCOMPARE(SaleFixture::value(db, QStringLiteral("select GYS_ZJE from GYS where GYS_ID = ?"),
                                        {keyOf(db, Kind::Supplier, s.held)})
                         .toDouble(),
                     bought.value(s.held));
        }
        const QStringList held{NameSpellings::joseComposed(), QStringLiteral("vip")};
        QCOMPARE(distinctOf(db, QStringLiteral("Jhd"), QStringLiteral("GYS_MC")), held);
        QCOMPARE(distinctOf(db, QStringLiteral("JhMX"), QStringLiteral("GYS_ID")), held);
        QCOMPARE(distinctOf(db, QStringLiteral("JhMX"), QStringLiteral("productname")), held);
    }

    // A rename carries into every record that holds the name, written any
    // way the rule reads as it, in one transaction; while another entry of
    // the list reads as the name too (kept from before names were kept
    // apart), only the records that hold the renamed entry's own text.
    void renamesCarryIntoTheRecordsThatHoldTheName_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QStringList>("holders"); // table.column
        QTest::newRow("product") << Kind::Product
                                 << QStringList{"SalesMX.productname", "JhMX.productname", "service.service_product"};
        QTest::newRow("supplier") << Kind::Supplier << QStringList{"Jhd.GYS_MC", "JhMX.GYS_ID"};
        QTest::newRow("member type") << Kind::MemberType << QStringList{"company.HY_LB"};
        QTest::newRow("interaction type") << Kind::InteractionType << QStringList{"KH_ACT.ActionType"};
        QTest::newRow("feedback type") << Kind::FeedbackType << QStringList{"service.service_type"};
    }
    void renamesCarryIntoTheRecordsThatHoldTheName()
    {
        QFETCH(Kind, kind);
        QFETCH(QStringList, holders);
        const QString upper = QStringLiteral("GOLD");
        auto rename = [&](const QString &from, const QString &to) {
            const qint64 key = SaleFixture::value(db, QStringLiteral("select %1 from %2 where %3 = ?")
                                                          .arg(Dialect::name(QLatin1String(storedOf(kind).key)),
                                                               Dialect::name(tableOf(kind)),
                                                               Dialect::of(db).exact(Dialect::name(columnOf(kind)))),
                                                      {from})
                                      .toLongLong();
            switch (kind) {
            case Kind::Product: return ProductCatalogue::change(db, key, QStringLiteral("product"), to).error;
            case Kind::Supplier: {
                Result why;
                return Suppliers::update(db, key, supplierBoxes(to), {}, &why) == Suppliers::Written::Done ? QString()
                                                                                                             : why.error;
            }
            default: return LookupListEdit::update(db, listOf(kind), key, 0, to).error;
            }
        };
        // Records of every spelling, and of another name.
        QStringList held{QStringLiteral("vip")};
        for (const Spelling &s : spellings()) {
            if (s.held == QLatin1String("vip"))
                held << s.typed;
        }
        for (const QString &holder : holders) {
            const QString table = holder.section(QLatin1Char('.'), 0, 0);
            const QString column = holder.section(QLatin1Char('.'), 1);
            for (const QString &text : held + QStringList{QStringLiteral("other")})
                QVERIFY(TableRows::insert(db, table, {{column, text}}));
        }
        auto texts = [&](const QString &holder) {
            return distinctOf(db, holder.section(QLatin1Char('.'), 0, 0), holder.section(QLatin1Char('.'), 1));
        };

        QList<QStringList> before;
        for (const QString &holder : holders) {
            before << texts(holder);
            QVERIFY(before.last().size() > 10);
        }

        // A rename that cannot write one of the records writes nothing.
        const QString refused = holders.last().section(QLatin1Char('.'), 0, 0);
        TableRows::refuse(db, refused, QStringLiteral("update"));
        QVERIFY(!rename(QStringLiteral("vip"), QStringLiteral("gold")).isEmpty());
        TableRows::allow(db, refused, QStringLiteral("update"));
        QVERIFY(namesOf(db, kind).contains(QStringLiteral("vip")));
        for (qsizetype h = 0; h < holders.size(); ++h)
            QCOMPARE(texts(holders.at(h)), before.at(h));

        QCOMPARE(rename(QStringLiteral("vip"), QStringLiteral("gold")), QString());
        for (const QString &holder : holders)
            QCOMPARE(texts(holder), (QStringList{QStringLiteral("gold"), QStringLiteral("other")}));

        // Twins from before: while another entry reads as the name too,
        // only the renamed entry's own records follow it.
        QVERIFY(Db::run(db, {QStringLiteral("drop index %1").arg(Dialect::name(tableOf(kind) + QStringLiteral("_name_key"))), {}}));
        QVERIFY(TableRows::insert(db, tableOf(kind), {{columnOf(kind), upper}}));
        for (const QString &holder : holders)
            QVERIFY(TableRows::insert(db, holder.section(QLatin1Char('.'), 0, 0), {{holder.section(QLatin1Char('.'), 1), upper}}));
        QCOMPARE(rename(QStringLiteral("gold"), QStringLiteral("gold1")), QString());
        for (const QString &holder : holders)
            QCOMPARE(texts(holder), (QStringList{upper, QStringLiteral("gold1"), QStringLiteral("other")}));
        QCOMPARE(rename(upper, QStringLiteral("gold2")), QString());
        for (const QString &holder : holders)
            QCOMPARE(texts(holder), (QStringList{QStringLiteral("gold1"), QStringLiteral("gold2"), QStringLiteral("other")}));
    }

    // An old shop's twin member types, 金卡 at 90 % spelled "gold" and at
    // 80 % spelled "GOLD": a member of "GOLD" has GOLD's rate, is listed
    // under GOLD's node and is imported under it; a member of "Gold" (or of
    // another spelling of both) has no rate and the card says why and what
    // to do, and is listed under neither; a type without a twin takes every
    // spelling of it.
    void oldTwinMemberTypes()
    {
        holdTwins(db, QStringLiteral("client_type"),
                  {{{"client_type", "gold"}, {"zkrate", 90}}, {{"client_type", "GOLD"}, {"zkrate", 80}},
                   {{"client_type", "silver"}, {"zkrate", 70}}});
        QHash<QString, qint64> member;
        for (const QString &type : {QStringLiteral("gold"), QStringLiteral("GOLD"), QStringLiteral("Gold"),
                                    NameSpellings::u(u"ＧＯＬＤ"), QStringLiteral("silver"), QStringLiteral("SILVER")})
            member.insert(type, TableRows::addMember(db, {{"HY_LB", type}, {"HY_XM", type}}));
        struct Card
        {
            const char *type;
            const char *rate;
            qint64 readings;
        };
        for (const Card &expected : {Card{"gold", "90", 1}, Card{"GOLD", "80", 1}, Card{"Gold", "", 2}, Card{"silver", "70", 1},
                                     Card{"SILVER", "70", 1}}) {
            QString error;
            const auto card = MemberCard::find(db, QString::number(member.value(QLatin1String(expected.type))), &error);
            QVERIFY2(card, qPrintable(error));
            QCOMPARE(card->discountRate, QLatin1String(expected.rate));
            QCOMPARE(card->typeReadings, expected.readings);
            QCOMPARE(card->typeProblem().isEmpty(), expected.readings < 2);
        }
        const auto twin = MemberCard::find(db, QString::number(member.value(NameSpellings::u(u"ＧＯＬＤ"))));
        QVERIFY(twin);
        QCOMPARE(twin->discountRate, QString());
        QCOMPARE(twin->typeProblem(), NameSpellings::u(u"有 2 个会员类别的名称都读作“ＧＯＬＤ”（只差大小写、全角半角、空格或看不见的字符），"
                                                       u"不知道是哪一个；请先在会员类别设置中给其中一个改名"));

        // The navigation tree's nodes.
        QCOMPARE(membersOfType(db, QStringLiteral("gold")), QStringList{QString::number(member.value("gold"))});
        QCOMPARE(membersOfType(db, QStringLiteral("GOLD")), QStringList{QString::number(member.value("GOLD"))});
        QCOMPARE(membersOfType(db, QStringLiteral("silver")),
                 (QStringList{QString::number(member.value("SILVER")), QString::number(member.value("silver"))}));

        // Members imported with a type: the one it names, else as brought.
        MemorySource source;
        MemorySource::Table members{{"HY_XM", "HY_LB", "HY_KLX"}, {}};
        for (const QString &type : {QStringLiteral("GOLD"), QStringLiteral("Gold"), QStringLiteral("Silver")})
            members.rows.append({QStringLiteral("imported ") + type, type, QStringLiteral("储值卡")});
        source.add(QStringLiteral("company"), members);
        const MemberImport::Outcome imported =
            MemberImport::run(db, source, {QStringLiteral("company"), {{"HY_XM", "HY_XM"}}, QStringLiteral("anna")});
        QCOMPARE(imported.status, MemberImport::Status::Imported);
        for (const auto &[type, stored] : {std::pair{"GOLD", "GOLD"}, std::pair{"Gold", "Gold"}, std::pair{"Silver", "silver"}})
            QCOMPARE(SaleFixture::value(db, QStringLiteral("select %1 from company where %2 = ?")
                                                .arg(Dialect::of(db).exact(QStringLiteral("HY_LB")),
                                                     Dialect::of(db).exact(QStringLiteral("HY_XM"))),
                                        {QStringLiteral("imported ") + QLatin1String(type)})
                         .toString(),
                     QLatin1String(stored));
    }

    // An old shop's twin products, "cup" and "CUP": a line spelled as one of
    // them moves that one's stock and is stored under it; a line spelled as
    // neither is refused naming the line, nothing moved. The stock report
    // sums each twin's lines apart, and a product's lines of every spelling
    // together under its name.
    void oldTwinProducts()
    {
        holdTwins(db, QStringLiteral("product"),
                  {{{"product", "cup"}, {"dw", "个"}, {"kcl", 100}}, {{"product", "CUP"}, {"dw", "个"}, {"kcl", 100}}});
        SaleFixture::shop(db);
        const qint64 member = SaleFixture::addMember(db, QStringLiteral("储值卡"), 10000);
        int n = 0;
        auto sell = [&](const QString &product, const QString &quantity) {
            SaleEntry entry = SaleFixture::threeCoffees(member);
            entry.number = QStringLiteral("T%1").arg(++n);
            entry.proposedNumber.clear();
            entry.lines = {{product, {}, QStringLiteral("12"), QStringLiteral("10"), quantity, QStringLiteral("0")}, {}};
            return SaleRecord::save(db, entry, QStringLiteral("anna"), QDateTime(QDate(2026, 5, 31), QTime(9, 0)));
        };
        QCOMPARE(sell(QStringLiteral("CUP"), QStringLiteral("2")).outcome, SaleSaved::Outcome::Saved);
        QCOMPARE(stockOf(db, QStringLiteral("CUP")), 98.0);
        QCOMPARE(stockOf(db, QStringLiteral("cup")), 100.0);
        QCOMPARE(sell(QStringLiteral("cup"), QStringLiteral("1")).outcome, SaleSaved::Outcome::Saved);
        QCOMPARE(stockOf(db, QStringLiteral("cup")), 99.0);
        for (const QString &neither : {QStringLiteral("Cup"), NameSpellings::u(u"ｃｕｐ"), NameSpellings::u(u"CUP\u200B ")}) {
            const SaleSaved refused = sell(neither, QStringLiteral("1"));
            if (neither.startsWith(QLatin1String("CUP"))) {
                // Typed with an invisible character, it is spelled as the eye reads it.
                QCOMPARE(refused.outcome, SaleSaved::Outcome::Saved);
                continue;
            }
            QCOMPARE(refused.outcome, SaleSaved::Outcome::Refused);
            QCOMPARE(refused.refusal, ProductCatalogue::twinsRefusal(0, neither, 2));
        }
        QCOMPARE(stockOf(db, QStringLiteral("CUP")), 97.0);
        QCOMPARE(stockOf(db, QStringLiteral("cup")), 99.0);
        QCOMPARE(distinctOf(db, QStringLiteral("SalesMX"), QStringLiteral("productname")),
                 (QStringList{QStringLiteral("CUP"), QStringLiteral("cup")}));

        // Lines of an old spelling of a product without a twin, and of twins
        // spelled as neither, as an old shop holds them.
        for (const auto &[product, quantity] : {std::pair{"VIP", 4}, std::pair{"Cup", 8}})
            QVERIFY(TableRows::insert(db, QStringLiteral("SalesMX"),
                                      {{"productname", product}, {"num", quantity}, {"salesdate", "2026-05-31"}}));
        const StockReport::Report report =
            StockReport::run(db, StockReport::Kind::Outgoing, QDate(2026, 5, 31), QDate(2026, 5, 31));
        QVERIFY2(report.ok, qPrintable(report.error));
        QCOMPARE(report.rows, (QList<QStringList>{{"CUP", "3"}, {"Cup", "8"}, {"cup", "1"}, {"vip", "4"}}));
    }

    // An old shop's twin suppliers, "acme" and "ACME": an order spelled as
    // one of them is that one's, its totals and the order's name follow it;
    // an order spelled as neither is refused, nothing written.
    void oldTwinSuppliers()
    {
        holdTwins(db, QStringLiteral("GYS"),
                  {{{"GYS_MC", "acme"}, {"GYS_ZJE", 0}}, {{"GYS_MC", "ACME"}, {"GYS_ZJE", 0}}});
        int n = 0;
        auto order = [&](const QString &supplier) {
            PurchaseEntry entry;
            entry.number = QStringLiteral("JH%1").arg(++n);
            entry.supplier = supplier;
            entry.date = QStringLiteral("2024/3/5");
            entry.paid = QStringLiteral("0");
            entry.lines = {{QStringLiteral("vip"), {}, QStringLiteral("1.5"), QStringLiteral("2"), QStringLiteral("3")}, {}};
            entry.total = QStringLiteral("3");
            return PurchaseOrder::save(db, entry);
        };
        auto bought = [&](const QString &supplier) {
            return SaleFixture::value(db, QStringLiteral("select GYS_ZJE from GYS where %1 = ?").arg(Dialect::of(db).exact(QStringLiteral("GYS_MC"))),
                                      {supplier})
                .toDouble();
        };
        QCOMPARE(order(QStringLiteral("ACME")).outcome, PurchaseOrder::Outcome::Saved);
        QCOMPARE(bought(QStringLiteral("ACME")), 3.0);
        QCOMPARE(bought(QStringLiteral("acme")), 0.0);
        QCOMPARE(order(QStringLiteral("acme")).outcome, PurchaseOrder::Outcome::Saved);
        QCOMPARE(bought(QStringLiteral("acme")), 3.0);
        const PurchaseOrder::Saved refused = order(QStringLiteral("Acme"));
        QVERIFY(refused.outcome != PurchaseOrder::Outcome::Saved);
        QCOMPARE(refused.refusal, Suppliers::twinsRefusal(QStringLiteral("Acme"), 2));
        QCOMPARE(bought(QStringLiteral("ACME")) + bought(QStringLiteral("acme")), 6.0);
        QCOMPARE(distinctOf(db, QStringLiteral("Jhd"), QStringLiteral("GYS_MC")), (QStringList{QStringLiteral("ACME"), QStringLiteral("acme")}));
        QCOMPARE(stockOf(db, QStringLiteral("vip")), 104.0);
    }

    // An operator's rename carries his records as the rule names them: every
    // spelling of his name; while a twin from before reads as it too, his
    // own spelling alone.
    void anOperatorsRenameCarriesTheRecordsThatNameHim()
    {
        QVERIFY(Db::run(db, {QStringLiteral("drop index sys_user_name_key"), {}}));
        QVERIFY(TableRows::insert(db, QStringLiteral("sys_user"), {{"user_name", "VIP"}}) > 0);
        for (const QString &owner : {QStringLiteral("other"), QStringLiteral("OTHER"), NameSpellings::u(u"ｏｔｈｅｒ"),
                                     QStringLiteral("vip"), QStringLiteral("VIP"), QStringLiteral("Vip")})
            QVERIFY(TableRows::insert(db, QStringLiteral("sales"), {{"sal_CZZ", owner}}) > 0);
        for (const auto &[from, to] : {std::pair{"other", "other2"}, std::pair{"vip", "vip2"}}) {
            const PasswordChange::Outcome renamed = PasswordChange::apply(
                db, {QLatin1String(from), QStringLiteral("pw"), QLatin1String(to), QStringLiteral("pw"), QStringLiteral("pw")});
            QCOMPARE(renamed.status, PasswordChange::Status::Changed);
        }
        QCOMPARE(distinctOf(db, QStringLiteral("sales"), QStringLiteral("sal_CZZ")),
                 (QStringList{QStringLiteral("VIP"), QStringLiteral("Vip"), QStringLiteral("other2"), QStringLiteral("vip2")}));
    }

    // Every way of writing a name finds the members that hold any way of
    // writing it, by 等于 and 包含 and in 选取客户, and 不等于 lists none of
    // them; the same for the member-number question of 新增客户资料 and the
    // main window's member-number box (the oldest member of the number).
    void searchesFindEverySpelling_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("column");
        QTest::newRow("会员编号") << "会员编号" << "HY_NO";
        QTest::newRow("会员姓名") << "会员姓名" << "HY_XM";
        QTest::newRow("会员类别") << "会员类别" << "HY_LB";
        QTest::newRow("操作者") << "操作者" << "HY_CZZ";
    }
    void searchesFindEverySpelling()
    {
        QFETCH(QString, field);
        QFETCH(QString, column);
        // A member of each held name, and one of each way of writing it.
        QHash<QString, int> holding;
        QHash<QString, qint64> oldest;
        auto member = [&](const QString &text, const QString &held) {
            const qint64 key =
                TableRows::addMember(db, {{column, text}, {"HY_XM", column == QLatin1String("HY_XM") ? text : "某人"}});
            QVERIFY(key > 0);
            if (!oldest.contains(held))
                oldest.insert(held, key);
            ++holding[held];
        };
        for (const QString &name : heldNames())
            member(name, name);
        // Stored as the member dialogs store a box: without the blanks around.
        for (const Spelling &s : spellings())
            member(s.typed.trimmed(), s.held);
        const int all = TableRows::count(db, QStringLiteral("company"));
        auto found = [&](const QString &op, const QString &typed) {
            const QuickSearch::Outcome search = QuickSearch::search(ListMode::Members, field, op, typed,
                                                                    TestEnvironment::rights(QStringLiteral("1")),
                                                                    QStringLiteral("anna"));
            return int(TableRows::column(db, search.query.keysSql()).size());
        };
        // Taken from its box without the blanks around, as 选取客户 takes it.
        auto picked = [&](const QString &typed) {
            const ListQuery search = MemberPicker::searchQuery(TestEnvironment::rights(QStringLiteral("1")),
                                                               QStringLiteral("anna"), field, typed.trimmed());
            return int(TableRows::column(db, search.keysSql()).size());
        };
        for (const Spelling &s : spellings()) {
            QVERIFY2(found(QStringLiteral("等于"), s.typed) == holding.value(s.held), qPrintable(s.label));
            QVERIFY2(found(QStringLiteral("包含"), s.typed) == holding.value(s.held), qPrintable(s.label));
            QVERIFY2(found(QStringLiteral("不等于"), s.typed) == all - holding.value(s.held), qPrintable(s.label));
            QVERIFY2(picked(s.typed) == holding.value(s.held), qPrintable(s.label));
            if (column == QLatin1String("HY_NO")) {
                QVERIFY2(MemberRecord::numberExists(db, s.typed) == std::optional<bool>(true), qPrintable(s.label));
                QVERIFY2(MemberLookup::find(db, s.typed).value_or(0) == oldest.value(s.held), qPrintable(s.label));
            }
        }
        QCOMPARE(found(QStringLiteral("等于"), QStringLiteral("vip")), holding.value(QStringLiteral("vip")));
        QCOMPARE(found(QStringLiteral("等于"), QStringLiteral("nobody")), 0);
        QCOMPARE(picked(QStringLiteral("nobody")), 0);
        if (column == QLatin1String("HY_NO")) {
            QCOMPARE(MemberRecord::numberExists(db, QStringLiteral("nobody")), std::optional<bool>(false));
            QCOMPARE(MemberLookup::find(db, QStringLiteral("nobody")), std::nullopt);
        }
    }
};

QTEST_GUILESS_MAIN(TestNameRule)
#include "tst_namerule.moc"
