// The product list: rights, adding (one row per outcome), searching,
// deleting, correcting in place, and handing a product to the line that
// asked for it.

#include "salefixture.h"

#include "sales/productcatalogue.h"
#include "sales/productmgr.h"
#include "sales/salesadd.h"

#include "shared/data/state/appstate.h"
#include "shared/ui/imagebutton.h"
#include "shared/ui/productpicktarget.h"
#include "shared/ui/twips.h"
#include "shared/ui/windowregistry.h"

#include "support/formdriver.h"
#include "support/messagerecorder.h"
#include "support/testenvironment.h"
#include "support/testserver.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTableView>
#include <QTest>

using namespace SaleFixture;

namespace {

// Finds the list's grid by its object name. findChild returns null when no child has that name,
// and the helpers and tests here use the result without a check, so the form must keep the name
// DataGrid1.
QTableView *grid(productmgr *list)
{
    return list->findChild<QTableView *>(QStringLiteral("DataGrid1"));
}

// A column of the list, top to bottom.
QStringList column(productmgr *list, int c)
{
    // Reads the display text of column `c` for every row, in the order the model holds them. Right
    // after init, column 1 gives 绿茶, 红茶, 咖啡, because the list puts the highest product number
    // first.
    QStringList out;
    const QAbstractItemModel *m = grid(list)->model();
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->index(r, c).data().toString();
    return out;
}

// Looks the name up in the name column and makes that row current. A missing name fails the test
// through QVERIFY2, but that only returns from this helper: the calling test goes on with no row
// selected.
void selectRow(productmgr *list, const QString &name)
{
    const int row = column(list, 1).indexOf(name);
    QVERIFY2(row >= 0, qPrintable(name));
    grid(list)->setCurrentIndex(grid(list)->model()->index(row, 1));
}

// Counts the rows in the product table directly, so the tests check what was written and not what
// the grid shows.
int products(Db::Connection db)
{
    return value(db, QStringLiteral("select count(*) from product")).toInt();
}

// A dialog that takes picked products and records them.
class Taker : public QWidget, public ProductPickTarget
{
public:
    // Keeps only the name of each product handed over, in order, so a test can tell whether a pick
    // arrived and how many times.
    void AddPickedProduct(const PickedProduct &product) override { taken << product.name; }
    // Starts empty. It stays empty unless the product list hands a pick to this dialog.
    QStringList taken;
};

} // namespace

// Each test gets a fresh environment and local database from init, seeded with three products.
// Product number P9 is 绿茶, P5 is 红茶, and 咖啡 comes from the fixture.
class TestProductMgr : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    // Set in init and released in cleanup before the environment is reset. The connection is
    // dropped before the environment that made it goes away.
    Db::Connection db;

    // Logs in as anna, with or without administrator rights, before the list opens. The list reads
    // the rights as it opens, so they must be set before it.
    productmgr *open(bool administrator)
    {
        env->loginAs(QStringLiteral("anna"), TestEnvironment::rights(QStringLiteral("1"), {}, administrator));
        return WindowRegistry::open<productmgr>();
    }

private slots:
    // A new product's name, and a product's new name in the grid, are
    // compared with the catalogue's by the program's own rule on both
    // engines: the blanks around removed, letter case by Unicode case
    // folding, full-width forms as plain ones. A rename follows the add's
    // rules, so no two products ever share a name.
    void namesCompareByOneRule_data()
    {
        // The two engines and the two operations get identical rows. A difference between them can
        // only come from the comparison rule itself.
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("rename"); // Mocha renamed in the grid; else added
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusal"); // empty: stored without the blanks around
        // The add's refusal for a taken name. The rename is expected to give back this same text.
        const char *held = "该产品已存在，不能重复添加!";
        // Every pair of engine and operation gets the same eleven rows, so the add and the rename
        // are held to one list of cases.
        for (const char *engine : {"sqlite", "postgresql"}) {
            for (const bool rename : {false, true}) {
                // Names each row "engine, add|rename: case", for example "sqlite, rename: blanks
                // around".
                auto row = [&](const char *what, const char *typed, const char *refusal) {
                    QTest::addRow("%s, %s: %s", engine, rename ? "rename" : "add", what)
                        << QString::fromLatin1(engine) << rename << QString::fromUtf8(typed) << QString::fromUtf8(refusal);
                };
                row("as stored", "Latte", held);
                row("other letters", "lATTE", held);
                row("full-width letters", "ＬＡＴＴＥ", held);
                // The catalogue holds CAFÉ CRÈME in capitals with accents, so this lower-case
                // spelling matches only if case folding reaches beyond ASCII.
                row("other letters beyond ASCII", "café crème", held);
                row("blanks around", " Latte\u3000", held);
                row("a name of its own", "Latte 2", "");
                // A leading ideographic blank and plain blanks around it are all trimmed, so the
                // name is stored as "Latte 2".
                row("a name of its own, padded", "\u3000 Latte 2 ", "");
                row("empty", "", "产品名不能为空");
                row("blanks only", " \u3000", "产品名不能为空");
                row("a line break inside", "Latte\n2", "产品名称不能含换行符或制表符");
                row("a tab inside", "Latte\t2", "产品名称不能含换行符或制表符");
            }
            // Renaming Mocha to MOCHA matches no other product's name, so it is accepted. The
            // matches compared are only against the other rows.
            QTest::addRow("%s, rename: its own name in other letters", engine)
                << QString::fromLatin1(engine) << true << QStringLiteral("MOCHA") << QString();
        }
    }
    void namesCompareByOneRule()
    {
        QFETCH(QString, engine);
        QFETCH(bool, rename);
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        // The PostgreSQL rows need a running test server. Without one they are skipped rather than
        // failed.
        const bool onServer = engine == QLatin1String("postgresql");
        if (onServer && !TestServer::available())
            QSKIP(qPrintable(TestServer::missing()));
        Db::Connection on = env->useDatabase(onServer ? Dialect::Engine::Postgres : Dialect::Engine::Sqlite);
        // Three names to collide with. CAFÉ CRÈME is there for the non-ASCII case row, and Mocha
        // is the row the rename cases change.
        for (const char *name : {"Latte", "CAFÉ CRÈME", "Mocha"})
            QVERIFY(Db::run(on, {QStringLiteral("insert into product (product, dw) values (?, '杯')"), {QString::fromUtf8(name)}}));
        const qint64 mocha = value(on, QStringLiteral("select id from product where product = 'Mocha'")).toLongLong();
        // Lists the names ordered by id, so a rename keeps its position and an add comes last.
        auto names = [&on] {
            QStringList out;
            Db::Query q(on);
            if (q.exec(QStringLiteral("select product from product order by id")))
                while (q.next())
                    out << q.value(0).toString();
            return out;
        };
        const QStringList before = names();

        QString said;
        if (rename) {
            // The error text is empty on success, so `said` can be compared with an empty refusal
            // as it is.
            said = ProductCatalogue::change(on, mocha, QStringLiteral("product"), typed).error;
        } else {
            ProductCatalogue::NewProduct product;
            product.name = typed;
            product.unit = QStringLiteral("杯");
            const ProductCatalogue::Added added = ProductCatalogue::add(on, product);
            // The outcome must be Added exactly when the row expects no refusal. The message is
            // read only for refused rows.
            QCOMPARE(added.outcome == ProductCatalogue::Added::Outcome::Added, refusal.isEmpty());
            said = refusal.isEmpty() ? QString() : added.message();
        }
        QCOMPARE(said, refusal);
        // A refused name leaves every stored name as it was, on both engines.
        if (!refusal.isEmpty()) {
            QCOMPARE(names(), before);
            return;
        }
        QStringList after = before;
        if (rename)
            after[int(before.indexOf(QStringLiteral("Mocha")))] = typed.trimmed();
        else
            after << typed.trimmed();
        QCOMPARE(names(), after);
    }

    // The database itself keeps product names apart, whoever writes: an
    // insert or a rename onto a name held by the one rule is refused with
    // the window's check bypassed. A shop that holds twins from before opens,
    // a sale naming them is refused, and once one is renamed the rule holds
    // again from the next start.
    void theDatabaseKeepsProductNamesApart_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::newRow("sqlite") << "sqlite";
        QTest::newRow("postgresql") << "postgresql";
    }
    // Here the catalogue's own check is bypassed with raw SQL, so any refusal must come from the
    // database itself.
    void theDatabaseKeepsProductNamesApart()
    {
        QFETCH(QString, engine);
        const bool onServer = engine == QLatin1String("postgresql");
        if (onServer && !TestServer::available())
            QSKIP(qPrintable(TestServer::missing()));
        Db::Connection on = env->useDatabase(onServer ? Dialect::Engine::Postgres : Dialect::Engine::Sqlite);
        // Both lambdas report only whether the statement ran. A refused write is expected to
        // return false and change nothing.
        auto insert = [&on](const QString &name) {
            return Db::run(on, {QStringLiteral("insert into product (product, dw) values (?, '杯')"), {name}}).ok();
        };
        auto rename = [&on](const QString &from, const QString &to) {
            return Db::run(on, {QStringLiteral("update product set product = ? where product = ?"), {to, from}}).ok();
        };
        QVERIFY(insert(QStringLiteral("Latte")));
        QVERIFY(insert(QStringLiteral("Mocha")));
        // Inside the loop, `held` names each spelling and hides this count. After the loop it is
        // the count again.
        const int held = products(on);
        // Three spellings that read as Latte: other letter case, full-width letters with a leading
        // blank, and a trailing zero-width space. Each one must be refused both as a new row and
        // as Mocha's new name.
        for (const QString &held : {QStringLiteral("latte"), QStringLiteral(" ＬＡＴＴＥ"), QStringLiteral("Latte\u200B")}) {
            QVERIFY2(!insert(held), qPrintable(held));
            QVERIFY2(!rename(QStringLiteral("Mocha"), held), qPrintable(held));
        }
        QCOMPARE(products(on), held);
        // Mocha's only match under the rule is itself, so the database lets this rename through.
        QVERIFY(rename(QStringLiteral("Mocha"), QStringLiteral("MOCHA")));

        // A shop from before: two products of one name.
        QVERIFY(Db::run(on, {QStringLiteral("drop index product_name_key"), {}}));
        // With the index dropped, a second Latte can be stored, which stands for a shop holding
        // twins from before.
        QVERIFY(insert(QStringLiteral("Latte")));
        // Every connection is closed and a new one opened, as at the next start. The insert of
        // "latte" that follows is expected to succeed, so opening a shop that holds twins must not
        // put the key back while they remain.
        Db::closeAll();
        on = Db::inUse();
        QVERIFY(on.isValid());
        QVERIFY(insert(QStringLiteral("latte")));
        // The sale goes to a fresh member, and its first line names Latte. The exact spelling
        // matches the two stored Latte rows, so the save is refused as naming twins, with no sale
        // row written.
        SaleEntry entry = threeCoffees(addMember(on, QStringLiteral("储值卡")));
        entry.lines.first().product = QStringLiteral("Latte");
        QVERIFY(Db::run(on, {QStringLiteral("update JSQ set Today = '2026-05-31', LSH = 4"), {}}));
        const SaleSaved sold = SaleRecord::save(on, entry, QStringLiteral("anna"), QDateTime(QDate(2026, 5, 31), QTime(9, 0)));
        // "Latte" twice: spelled so, they are the two it could name ("latte",
        // which reads as it, is not: the exact spelling comes first).
        QCOMPARE(sold.refusal, ProductCatalogue::twinsRefusal(0, QStringLiteral("Latte"), 2));
        // The refused sale leaves the sales table empty.
        QCOMPARE(value(on, QStringLiteral("select count(*) from sales")).toInt(), 0);

        // Renamed apart in 商品设置.
        QVERIFY(Db::run(on, {QStringLiteral("delete from product where %1 = 'latte'").arg(Dialect::of(on).exact(QStringLiteral("product"))),
                             {}}));
        // The exact-case delete removes only "latte", so the highest id left is the second Latte.
        const qint64 twin = value(on, QStringLiteral("select max(id) from product")).toLongLong();
        // Renamed through the catalogue, the twin becomes "Latte 2" and no two names collide any
        // more.
        QVERIFY(ProductCatalogue::change(on, twin, QStringLiteral("product"), QStringLiteral("Latte 2")).ok());
        // After the next start the key holds again, so the database refuses "LATTE 2" and still
        // takes "Latte 3".
        Db::closeAll();
        on = Db::inUse();
        QVERIFY(!insert(QStringLiteral("LATTE 2")));
        QVERIFY(insert(QStringLiteral("Latte 3")));
    }

    // The three products differ on purpose. 绿茶 has every column filled for the display checks, 红茶
    // only a name and a number, and 咖啡 comes from the fixture.
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        db = env->useLocalDatabase();
        addProduct(db, QStringLiteral("咖啡"), 12, 10, 5, 50);
        QVERIFY(Db::run(db, {QStringLiteral("insert into product (product, Product_no, description, price, Yfprice, Jifen,"
                                            " dw, kcl, Inprice) values ('绿茶', 'P9', '500g', 8.5, 8, 1, '袋', 20, 4.25)"),
                             {}}));
        QVERIFY(Db::run(db, {QStringLiteral("insert into product (product, Product_no) values ('红茶', 'P5')"), {}}));
    }
    // The connection is released before the environment it belongs to is torn down.
    void cleanup()
    {
        db = Db::Connection();
        env.reset();
    }

    void showsTheCatalogue()
    {
        productmgr *list = open(true);
        QCOMPARE(list->windowTitle(), QStringLiteral("产品管理"));
        // The window size is given in twips, as the form lays it out, and converted to pixels
        // through Twips.
        QCOMPARE(list->size(), Twips::innerSize(7485, 5130));
        QStringList captions;
        // The first ten header captions in order. Column 0, the id, is there but hidden.
        for (int c = 0; c < 10; ++c)
            captions << grid(list)->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(captions, (QStringList{"id", "产品名称", "产品编号", "规格型号", "单价", "优惠价", "使用积分", "单位", "库存量", "进货价"}));
        QVERIFY(grid(list)->isColumnHidden(0));
        QCOMPARE(grid(list)->columnWidth(1), Twips::px(1100));
        // Highest product number first; numbers as plain texts.
        QCOMPARE(column(list, 1), (QStringList{"绿茶", "红茶", "咖啡"}));
        // Numbers are shown as plain texts: 8.5 and 4.25, with no padding to fixed decimals.
        QCOMPARE(grid(list)->model()->index(0, 4).data().toString(), QStringLiteral("8.5"));
        QCOMPARE(grid(list)->model()->index(0, 9).data().toString(), QStringLiteral("4.25"));
        // Right after opening, the text boxes are empty and the number boxes read "0".
        const QMap<QString, QString> fields = {{"product", ""}, {"productNO", ""}, {"KCL", "0"}, {"productPrice", ""},
                                               {"ProductDw", ""}, {"Jifen", "0"}, {"InPrice", "0"}, {"Yfprice", "0"},
                                               {"Descript", ""}};
        for (auto it = fields.begin(); it != fields.end(); ++it)
            QCOMPARE(Kit::textOf(list, it.key()), it.value());
    }

    void rights_data()
    {
        QTest::addColumn<bool>("administrator");
        QTest::newRow("administrator") << true;
        QTest::newRow("other operator") << false;
    }
    void rights()
    {
        QFETCH(bool, administrator);
        productmgr *list = open(administrator);
        // command3 adds and command1 deletes. For other operators they are both hidden and
        // disabled.
        for (const char *name : {"command3", "command1"}) {
            auto *button = list->findChild<ImageButton *>(QLatin1String(name));
            QCOMPARE(button->isVisible(), administrator);
            QCOMPARE(button->isEnabled(), administrator);
        }
        // command2 picks and stays visible for everybody, as does command4.
        for (const char *name : {"command2", "command4"})
            QVERIFY(list->findChild<ImageButton *>(QLatin1String(name))->isVisible());
        // Row 0 is 绿茶, priced 8.5. Without the right the cell is not editable, setData returns
        // false, and the stored price stays 8.5.
        const QModelIndex price = grid(list)->model()->index(0, 4);
        QCOMPARE(bool(grid(list)->model()->flags(price) & Qt::ItemIsEditable), administrator);
        QCOMPARE(grid(list)->model()->setData(price, QStringLiteral("9")), administrator);
        QCOMPARE(value(db, QStringLiteral("select price from product where product = '绿茶'")).toDouble(),
                 administrator ? 9.0 : 8.5);
        // Searching works for everybody.
        Kit::type(list, {{"product", "茶"}});
        // Pressing Return in the name box starts the search, and waitForWork lets it finish before
        // the grid is read.
        QTest::keyClick(list->findChild<QLineEdit *>(QStringLiteral("product")), Qt::Key_Return);
        QVERIFY(Kit::waitForWork(list));
        QCOMPARE(column(list, 1), (QStringList{"绿茶", "红茶"}));

        // Reached other than through their hidden buttons, the delete and
        // the add ask for the right themselves.
        env->messages().clear();
        selectRow(list, QStringLiteral("红茶"));
        Kit::type(list, {{"product", "拿铁"}, {"ProductDw", "杯"}});
        // Called straight on the list, not by clicking, so the right has to be checked inside the
        // methods themselves.
        list->deleteProduct();
        list->addProduct();
        const QString refusal = QStringLiteral("您无权使用此功能，请与系统管理员联系");
        // The administrator is asked before the delete, answers yes by default, and 红茶 goes. The
        // add then succeeds, so the count stays at three. Anyone else gets the same critical
        // refusal twice and nothing changes.
        const QStringList said = administrator ? QStringList{QStringLiteral("真要删除当前记录吗？"), QStringLiteral("产品添加成功")}
                                               : QStringList{refusal, refusal};
        QCOMPARE(env->messages().texts(), said);
        if (!administrator)
            QCOMPARE(env->messages().last().icon, Messages::Icon::Critical);
        QCOMPARE(products(db), 3);
        QCOMPARE(value(db, QStringLiteral("select count(*) from product where product = '红茶'")).toInt(),
                 administrator ? 0 : 1);
    }

    void add_data()
    {
        QTest::addColumn<QVariantMap>("fields");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("reset");
        // Values padded with blanks. The name and number are stored trimmed: " P7 " becomes P7.
        const QVariantMap full = {{"product", " 拿铁 "}, {"productNO", " P7 "}, {"productPrice", "15"}, {"ProductDw", "杯"},
                                  {"Jifen", "2"},       {"KCL", "30"},        {"InPrice", "6"},      {"Descript", "大杯"}};
        QTest::newRow("added") << full << "产品添加成功" << 4 << true;
        QVariantMap quote = full;
        quote["product"] = "O'Brien's 拿铁";
        QTest::newRow("a quote in the name") << quote << "产品添加成功" << 4 << true;
        QVariantMap blankName = full;
        blankName["product"] = "   ";
        // A name of blanks only counts as empty. The count stays 3 and the fields are kept.
        QTest::newRow("blank name") << blankName << "产品名不能为空" << 3 << false;
        QVariantMap noUnit = full;
        noUnit["ProductDw"] = "";
        QTest::newRow("no unit") << noUnit << "产品单位不能为空" << 3 << false;
        QVariantMap exists = full;
        exists["product"] = " 咖啡 ";
        QTest::newRow("a name that exists") << exists << "该产品已存在，不能重复添加!" << 3 << false;
        QVariantMap fullWidth = full;
        fullWidth["product"] = "\u3000咖啡";
        // A leading ideographic blank is trimmed like an ASCII one, so this is still the existing
        // 咖啡.
        QTest::newRow("a name that exists, an ideographic blank before") << fullWidth << "该产品已存在，不能重复添加!" << 3 << false;
        QVariantMap blankUnit = full;
        blankUnit["ProductDw"] = "  ";
        // The unit is checked for emptiness without trimming. "  " is accepted and stored as
        // typed, as the dw comparison below shows.
        QTest::newRow("a unit of blanks is a unit") << blankUnit << "产品添加成功" << 4 << true;
    }
    void add()
    {
        QFETCH(QVariantMap, fields);
        QFETCH(QString, message);
        QFETCH(int, count);
        QFETCH(bool, reset);
        productmgr *list = open(true);
        Kit::type(list, fields);
        Kit::click(list, QStringLiteral("command3"));
        // Exactly one message per add, and it carries no icon, whether the add succeeded or was
        // refused.
        QCOMPARE(env->messages().texts(), QStringList{message});
        QCOMPARE(env->messages().last().icon, Messages::Icon::None);
        QCOMPARE(products(db), count);
        QCOMPARE(column(list, 1).size(), count);
        // A refused add leaves the fields as typed, padding included.
        if (!reset) {
            QCOMPARE(Kit::textOf(list, QStringLiteral("product")), fields.value("product").toString());
            return;
        }
        const QString name = fields.value("product").toString().trimmed();
        const QSqlRecord stored = row(db, QStringLiteral("select * from product where product = ?"), {name});
        QCOMPARE(stored.value("Product_no").toString(), QStringLiteral("P7"));
        QCOMPARE(stored.value("price").toDouble(), 15.0);
        // No preferential price was typed, so it took the sale price of 15.
        QCOMPARE(stored.value("Yfprice").toDouble(), 15.0); // followed the sale price
        QCOMPARE(stored.value("dw").toString(), fields.value("ProductDw").toString());
        QCOMPARE(stored.value("Jifen").toDouble(), 2.0);
        QCOMPARE(stored.value("kcl").toDouble(), 30.0);
        QCOMPARE(stored.value("Inprice").toDouble(), 6.0);
        QCOMPARE(stored.value("description").toString(), QStringLiteral("大杯"));
        // After a successful add, the text boxes are cleared and the number boxes reset to "0".
        for (const char *empty : {"product", "productNO", "ProductDw", "Descript"})
            QVERIFY2(Kit::textOf(list, QLatin1String(empty)).isEmpty(), empty);
        for (const char *zero : {"productPrice", "Yfprice", "Jifen", "InPrice", "KCL"})
            QCOMPARE(Kit::textOf(list, QLatin1String(zero)), QStringLiteral("0"));
    }

    void aFailedAddIsReported()
    {
        // An SQLite trigger makes every product insert fail, to show how the add reports a
        // database error.
        QVERIFY(Db::run(db, {QStringLiteral("create trigger refuse before insert on product"
                                            " begin select raise(abort, 'disk is full'); end"),
                             {}}));
        productmgr *list = open(true);
        Kit::type(list, {{"product", "拿铁"}, {"ProductDw", "杯"}});
        Kit::click(list, QStringLiteral("command3"));
        // One message, starting with the save-failure prefix, and the typed name stays in its box.
        QCOMPARE(env->messages().shown().size(), 1);
        QVERIFY(env->messages().last().text.startsWith(QStringLiteral("保存失败：")));
        QCOMPARE(Kit::textOf(list, QStringLiteral("product")), QStringLiteral("拿铁"));
    }

    void preferentialPriceFollowsTheSalePrice()
    {
        productmgr *list = open(true);
        Kit::type(list, {{"Yfprice", "9"}});
        // Typing a sale price overwrites the preferential price already typed: 9 becomes 12.
        Kit::type(list, {{"productPrice", "12"}});
        QCOMPARE(Kit::textOf(list, QStringLiteral("Yfprice")), QStringLiteral("12"));
    }

    void search_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("shown");
        // The search text is trimmed, so " 茶 " finds both teas.
        QTest::newRow("part of a name") << "product" << " 茶 " << QStringList{"绿茶", "红茶"};
        QTest::newRow("part of a number") << "productNO" << "9" << QStringList{"绿茶"};
        // No stored product contains an apostrophe. An empty result shows the quote is matched as
        // a character and does not break the query.
        QTest::newRow("a wildcard character is no wildcard") << "product" << "'" << QStringList{};
        QTest::newRow("a percent sign is a character") << "product" << "%" << QStringList{};
        // Full-width p9, in lower case, finds P9: the search folds width and case as the name rule
        // does.
        QTest::newRow("full-width, another case") << "productNO" << QString::fromUtf16(u"\uFF50\uFF19") << QStringList{"绿茶"};
        // A zero-width space typed between the two characters is ignored, so the text still finds
        // 绿茶.
        QTest::newRow("an invisible character typed") << "product" << QString::fromUtf16(u"\u7EFF\u200B\u8336")
                                                      << QStringList{"绿茶"};
        // A search of blanks only leaves the full list as it is.
        QTest::newRow("blank does nothing") << "product" << "  " << QStringList{"绿茶", "红茶", "咖啡"};
    }
    void search()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QStringList, shown);
        // The search runs without the administrator right, since it is open to every operator.
        productmgr *list = open(false);
        Kit::type(list, {{box, typed}});
        QTest::keyClick(list->findChild<QLineEdit *>(box), Qt::Key_Return);
        QVERIFY(Kit::waitForWork(list));
        QCOMPARE(column(list, 1), shown);
    }

    void remove_data()
    {
        QTest::addColumn<QString>("outcome");
        QTest::newRow("yes") << "deleted";
        QTest::newRow("no") << "kept";
        QTest::newRow("deleted meanwhile") << "gone";
    }
    void remove()
    {
        QFETCH(QString, outcome);
        productmgr *list = open(true);
        selectRow(list, QStringLiteral("红茶"));
        if (outcome == QLatin1String("kept"))
            env->messages().answerNext(Messages::Answer::No);
        if (outcome == QLatin1String("gone"))
            QVERIFY(Db::run(db, {QStringLiteral("delete from product where product = '红茶'"), {}}));
        Kit::click(list, QStringLiteral("command1"));
        // The first box is always the confirmation question, whatever happens after it.
        const Messages::Box question = env->messages().shown().value(0);
        QCOMPARE(question.text, QStringLiteral("真要删除当前记录吗？"));
        QCOMPARE(question.buttons, Messages::Buttons::YesNo);
        QCOMPARE(question.icon, Messages::Icon::None);
        if (outcome == QLatin1String("deleted")) {
            QCOMPARE(products(db), 2);
            QCOMPARE(column(list, 1), (QStringList{"绿茶", "咖啡"}));
        } else if (outcome == QLatin1String("kept")) {
            QCOMPARE(products(db), 3);
            QCOMPARE(env->messages().shown().size(), 1);
        } else {
            // The list reports the missing record as a second message and does not reload, so 红茶
            // still shows.
            QCOMPARE(env->messages().texts().value(1), QStringLiteral("记录不存在，可能已经被删除"));
            QCOMPARE(column(list, 1), (QStringList{"绿茶", "红茶", "咖啡"})); // not reloaded
        }
    }

    void correctedInPlace()
    {
        productmgr *list = open(true);
        QAbstractItemModel *model = grid(list)->model();
        // Row 0 is 绿茶 (P9). The name and the stock in column 8 are both written to the database at
        // once.
        QVERIFY(model->setData(model->index(0, 1), QStringLiteral("O'Brien 茶")));
        QVERIFY(model->setData(model->index(0, 8), QStringLiteral("12.5")));
        const QSqlRecord stored = row(db, QStringLiteral("select product, kcl from product where Product_no = 'P9'"));
        QCOMPARE(stored.value(0).toString(), QStringLiteral("O'Brien 茶"));
        QCOMPARE(stored.value(1).toDouble(), 12.5);
        // A name another product has, padded: refused as the add refuses
        // it, the name stays.
        QVERIFY(!model->setData(model->index(0, 1), QStringLiteral(" 咖啡 ")));
        // The in-place refusal carries the add's text behind the save-failure prefix, and the cell
        // keeps the earlier name.
        QCOMPARE(env->messages().last().text, QStringLiteral("保存失败：该产品已存在，不能重复添加!"));
        QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("O'Brien 茶"));
        QCOMPARE(value(db, QStringLiteral("select count(*) from product where product = '咖啡'")).toInt(), 1);
        // Letters in a number: refused with a reason, the value stays.
        QVERIFY(!model->setData(model->index(0, 4), QStringLiteral("八块")));
        QVERIFY(env->messages().last().text.startsWith(QStringLiteral("保存失败：")));
        QCOMPARE(model->index(0, 4).data().toString(), QStringLiteral("8.5"));
        QCOMPARE(value(db, QStringLiteral("select price from product where Product_no = 'P9'")).toDouble(), 8.5);
    }

    // A number the catalogue's column cannot keep is refused, naming the box
    // or column and its range; nothing is written.
    void numbersBeyondTheirColumnsAreRefused_data()
    {
        // Zero means the value is typed into the add fields. A positive value is the grid column
        // edited in place.
        QTest::addColumn<int>("gridColumn"); // 0: typed into the add fields
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusal");
        // The money range has four decimals, the other range none. The message is the box or
        // column name followed by its range.
        const QString money = QStringLiteral("超出范围（-99999999999.9999 至 99999999999.9999）");
        const QString real = QStringLiteral("超出范围（-999999999999999 至 999999999999999）");
        QTest::newRow("add, sale price") << 0 << "productPrice" << "1000000000000" << "售价" + money;
        QTest::newRow("add, opening stock") << 0 << "KCL" << "10000000000000000" << "初始库存" + real;
        QTest::newRow("add, purchase price") << 0 << "InPrice" << "-1000000000000" << "进货价" + money;
        QTest::newRow("add, points") << 0 << "Jifen" << "1000000000000000" << "使用积分" + real;
        // In-place refusals name the grid column and carry the save-failure prefix. Add refusals
        // name the add field and have no prefix.
        QTest::newRow("in place, price") << 4 << "" << "1000000000000" << "保存失败：单价" + money;
        QTest::newRow("in place, stock") << 8 << "" << "100000000000000000000" << "保存失败：库存量" + real;
        // What is no plain number, or more decimals than a price keeps, is
        // refused too, never stored as another number.
        QTest::newRow("add, a grouped price") << 0 << "productPrice" << "1,000" << "售价不是数值";
        // An exponent is not accepted as a plain number, so 1e2 is not read as 100.
        QTest::newRow("add, points with an exponent") << 0 << "Jifen" << "1e2" << "使用积分不是数值";
        // 0.00005 has five decimals, one more than a price keeps, so it is refused rather than
        // rounded.
        QTest::newRow("add, a purchase price of five decimals") << 0 << "InPrice" << "0.00005" << "进货价最多 4 位小数";
        // Emptying the price cell is refused outright and is not stored as zero.
        QTest::newRow("in place, an emptied price") << 4 << "" << "" << "保存失败：单价不能为空";
        QTest::newRow("in place, letters in the stock") << 8 << "" << "二十" << "保存失败：库存量不是数值";
    }
    void numbersBeyondTheirColumnsAreRefused()
    {
        QFETCH(int, gridColumn);
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        productmgr *list = open(true);
        // In place, setData returns false and shows the refusal.
        if (gridColumn > 0) {
            QAbstractItemModel *model = grid(list)->model();
            QVERIFY(!model->setData(model->index(0, gridColumn), typed));
        } else {
            Kit::type(list, {{"product", "拿铁"}, {"ProductDw", "杯"}, {box, typed}});
            Kit::click(list, QStringLiteral("command3"));
            // Range and number refusals on the add show a critical icon, unlike the add's other
            // refusals, and the typed fields stay.
            QCOMPARE(env->messages().last().icon, Messages::Icon::Critical);
            QCOMPARE(Kit::textOf(list, box), typed); // the fields kept
        }
        QCOMPARE(env->messages().texts(), QStringList{refusal});
        QCOMPARE(products(db), 3);
        // The stored price and stock of 绿茶 are read as one text, to show the refused value wrote
        // nothing to either.
        QCOMPARE(value(db, QStringLiteral("select price || '/' || kcl from product where Product_no = 'P9'")).toString(),
                 QStringLiteral("8.5/20.0"));
    }

    void picksGoOnlyToAnOpenDialogThatAsked_data()
    {
        QTest::addColumn<int>("target"); // 0 none asked, 1 asked and open, 2 asked and closed since
        QTest::newRow("opened from the menu, nobody asked") << 0;
        QTest::newRow("the dialog that asked") << 1;
        QTest::newRow("the dialog that asked is closed") << 2;
    }
    void picksGoOnlyToAnOpenDialogThatAsked()
    {
        QFETCH(int, target);
        auto *taker = new Taker;
        QPointer<Taker> alive = taker;
        // The dialog's SelIndex box is where ask writes the line number that wants a product, here
        // 2.
        auto *selIndex = new QLineEdit(taker);
        selIndex->setObjectName(QStringLiteral("SelIndex"));
        if (target > 0) {
            taker->show();
            ProductPickTarget::ask(taker, 2);
            QCOMPARE(selIndex->text(), QStringLiteral("2"));
        }
        // The dialog that asked is closed again, so the pick must find it gone and hand nothing
        // over.
        if (target == 2)
            taker->close();
        productmgr *list = open(false);
        selectRow(list, QStringLiteral("咖啡"));
        // command2 picks the selected product. It reaches the taker only when the dialog that
        // asked is still open.
        Kit::click(list, QStringLiteral("command2"));
        QCOMPARE(taker->taken, target == 1 ? QStringList{QStringLiteral("咖啡")} : QStringList{});
        // After a pick from a non-empty list, the list closes whether or not anyone took the
        // product.
        QVERIFY(!WindowRegistry::isOpen<productmgr>());
        // The taker has no parent, so the test deletes it itself.
        delete taker;
    }

    void aPickFromAnEmptyListKeepsTheList()
    {
        productmgr *list = open(false);
        Kit::type(list, {{"product", "没有这种"}});
        QTest::keyClick(list->findChild<QLineEdit *>(QStringLiteral("product")), Qt::Key_Return);
        QVERIFY(Kit::waitForWork(list));
        QCOMPARE(column(list, 1), QStringList{});
        // With no row to pick, command2 does nothing and the list stays shown.
        Kit::click(list, QStringLiteral("command2"));
        QVERIFY(WindowRegistry::isShown<productmgr>());
    }

    void doubleClickPicksToo()
    {
        // The current record id is cleared so SalesAdd opens as a new sale.
        appState().CurrentRecordId = {};
        SalesAdd *dialog = WindowRegistry::open<SalesAdd>();
        Kit::click(dialog, QStringLiteral("Command3_0"));
        productmgr *list = WindowRegistry::find<productmgr>();
        selectRow(list, QStringLiteral("绿茶"));
        const QModelIndex cell = grid(list)->currentIndex();
        emit grid(list)->doubleClicked(cell);
        QCOMPARE(Kit::textOf(dialog, QStringLiteral("product_0")), QStringLiteral("绿茶"));
        QCOMPARE(Kit::textOf(dialog, QStringLiteral("description_0")), QStringLiteral("500g"));
        QCOMPARE(Kit::textOf(dialog, QStringLiteral("Price_0")), QStringLiteral("8.5"));
        QVERIFY(!WindowRegistry::isOpen<productmgr>());
    }
};

// Unlike the other test, this one runs with a GUI application, because it opens real windows.
QTEST_MAIN(TestProductMgr)
#include "tst_productmgr.moc"
