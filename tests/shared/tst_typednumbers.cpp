// Every box of the program that takes an amount, a quantity, points or a
// count, each named once with the answer it gives to each text an operator
// may type into it. The text is typed into the real window, which is saved
// as an operator saves it, on the file: a window that read its box another
// way than the others would answer otherwise. An answer "=12" is a save that
// stored 12 in the box's column ("=": no value); any other answer is the
// refusal the window shows, after which the column holds what it held.

#include "callerid/sysother.h"
#include "login/companyset.h"
#include "membercare/addchance.h"
#include "membercare/systx.h"
#include "members/frmcustadd.h"
#include "members/frmcustdetail.h"
#include "members/lookupeditors.h"
#include "sales/hycz.h"
#include "sales/productmgr.h"
#include "sales/salerecord.h"
#include "sales/salesadd.h"
#include "sales/salesdetail.h"
#include "sales/setjifen.h"
#include "stock/frmgys.h"
#include "stock/frmgysadd.h"
#include "stock/frmgysedit.h"
#include "stock/frmjhd.h"

#include "shared/data/state/appstate.h"
#include "shared/data/values/clock.h"
#include "shared/data/values/conversions.h"
#include "shared/data/sessions/database.h"
#include "shared/ui/openers.h"
#include "shared/ui/windowregistry.h"

#include "support/formdriver.h"
#include "support/messagerecorder.h"
#include "support/testenvironment.h"

#include <QAbstractItemModel>
#include <QTableView>
#include <QTest>

#include <array>
#include <functional>

namespace {

// The texts typed into every box.
const std::array<const char *, 8> typedTexts = {"abc", "１２３", " 12 ", "1,000", "1e5", "1.5", "0.00005", ""};

const QDateTime moment(QDate(2026, 5, 31), QTime(9, 0));

// The shop each box is tried in: a member of type 金卡 (85 %) with a
// stored-value card, 100 on it and 500 points; the product 咖啡 (no points
// per unit, so that the points a quantity uses are no other box's answer); the
// supplier 甲, who pays monthly, with 5 in each total; a consumption of two
// coffees to the member.
struct Shop
{
    Db::Connection db;
    qint64 member = 0;
    qint64 sale = 0;
};

QVariant value(Db::Connection db, const QString &sql)
{
    return Db::scalar(db, {sql, {}}).value_or(QVariant());
}

void makeShop(Shop &shop)
{
    Db::Connection db = shop.db;
    QVERIFY(Db::run(db, {QStringLiteral("insert into client_type (client_type, zkrate, jfxx, jfsx) values ('金卡', 85, 0, 0)"), {}}));
    QVERIFY(Db::run(db, {QStringLiteral("insert into product (product, Product_no, price, Yfprice, Jifen, dw, kcl, Inprice)"
                                        " values ('咖啡', 'P1', 12, 10, 0, '杯', 50, 6)"),
                         {}}));
    QVERIFY(Db::run(db, {QStringLiteral("insert into GYS (GYS_BH, GYS_MC, GYS_FKFS, GYS_WFJE, GYS_ZJE, GYS_ZSL)"
                                        " values ('G1', '甲', '月结', 5, 5, 5)"),
                         {}}));
    QVERIFY(Db::run(db, {QStringLiteral("update setJiFen set isJiFen = '1', JFDW = '10', CCK = '消费时积分'"), {}}));
    QVERIFY(Db::run(db, {QStringLiteral("update DriveInfo set SRday = '3', HYJE = '100', DQday = '7', OutLine = '9',"
                                        " DelRecDay = '30', Serno = '/srv/rec'"),
                         {}}));
    shop.member = Db::insert(db, {QStringLiteral("insert into company (HY_NO, HY_XM, HY_LB, HY_KLX, HY_KZT, HY_YE, HY_JF,"
                                                 " HY_ZJE, HY_CS) values ('A001', '张三', '金卡', '储值卡', '可用', 100, 500,"
                                                 " 0, 10)"),
                                  {}})
                      .newId;
    SaleEntry e;
    e.memberId = QString::number(shop.member);
    e.discountRate = QStringLiteral("85");
    e.number = QStringLiteral("XF260531-0001");
    e.date = moment.date();
    e.marketTotal = QStringLiteral("24");
    e.preferentialTotal = QStringLiteral("20");
    e.discountedTotal = QStringLiteral("17");
    e.usesConsumed = QStringLiteral("0");
    e.pointsUsed = QStringLiteral("10");
    e.lines = {{QStringLiteral("咖啡"), QString(), QStringLiteral("12"), QStringLiteral("10"), QStringLiteral("2"),
                QStringLiteral("0")},
               {}};
    const SaleSaved saved = SaleRecord::save(db, e, QStringLiteral("system"), moment);
    QCOMPARE(saved.outcome, SaleSaved::Outcome::Saved);
    shop.sale = saved.saleId;
}

// What became of a text typed into a box and saved.
struct Outcome
{
    bool saved = false;
    QString said;    // the last message the window showed
    QVariant before; // the box's column before the save
    QVariant after;  // and after it
};

// A stored value as the answers write it: numbers plainly, no value empty.
QString shown(const QVariant &v)
{
    if (v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong: return Convert::plainNumber(v.toDouble());
    default: return v.toString();
    }
}

// Types `typed` into a box of an open window and saves it.
using Drive = std::function<Outcome(TestEnvironment &, Shop &, const QString &typed)>;

QString lastSaid(TestEnvironment &env)
{
    return env.messages().shown().isEmpty() ? QString() : env.messages().last().text;
}

// A product picked into line 0 of a window that picks from the product list.
void pickCoffee(QWidget *window)
{
    Kit::click(window, QStringLiteral("Command3_0"));
    productmgr *list = WindowRegistry::find<productmgr>();
    QVERIFY(list && list->isVisible());
    auto *grid = list->findChild<QTableView *>(QStringLiteral("DataGrid1"));
    grid->setCurrentIndex(grid->model()->index(0, 1));
    Kit::click(list, QStringLiteral("command2"));
}

// Fills `edits`, then types into `box` and clicks `save`; the column is read
// by `sql`, the save told by `savedWhen` (an SQL count above 0, or the
// message the window shows when it saved).
Outcome typeAndSave(TestEnvironment &env, Shop &shop, QWidget *window, const QVariantMap &edits, const QString &box,
                    const QString &typed, const QString &save, const QString &sql, const QString &savedWhen)
{
    Outcome out;
    if (!window)
        return out;
    Kit::type(window, edits);
    Kit::type(window, {{box, typed}});
    out.before = value(shop.db, sql);
    Kit::click(window, save);
    out.said = lastSaid(env);
    out.after = value(shop.db, sql);
    out.saved = savedWhen.startsWith(QLatin1String("select")) ? value(shop.db, savedWhen).toLongLong() > 0
                                                              : env.messages().texts().contains(savedWhen);
    return out;
}

// 会员消费: a coffee picked for the member, the box typed, saved.
Drive salesAdd(const char *box, const char *sql)
{
    return [=](TestEnvironment &env, Shop &shop, const QString &typed) {
        appState().CurrentRecordId = {RecordKind::Member, qint32(shop.member)};
        SalesAdd *dialog = WindowRegistry::open<SalesAdd>();
        pickCoffee(dialog);
        return typeAndSave(env, shop, dialog, {{"ckflag", false}}, QLatin1String(box), typed, QStringLiteral("command1"),
                           QLatin1String(sql), QStringLiteral("select count(*) from sales where Sal_ID <> %1").arg(shop.sale));
    };
}

// 修改消费记录: the stored consumption opened, the box typed, saved.
Drive salesDetail(const char *box, const char *sql)
{
    return [=](TestEnvironment &env, Shop &shop, const QString &typed) {
        appState().CurrentRecordId = {RecordKind::Sale, qint32(shop.sale)};
        Openers::run(QStringLiteral("SalesDetail"));
        return typeAndSave(env, shop, WindowRegistry::find<SalesDetail>(), {{"ckflag", false}}, QLatin1String(box), typed,
                           QStringLiteral("command1"), QLatin1String(sql), QStringLiteral("销售记录修改操作成功！"));
    };
}

// 会员充值 for the member, on the card kind given: 100 paid in, unless the
// box is the amount's own (a recharge that credits nothing is refused). An
// amount credited in whole yuan is said first, and the operator goes on.
Drive recharge(const char *cardKind, const char *box, const char *column)
{
    return [=](TestEnvironment &env, Shop &shop, const QString &typed) {
        HYCZ *dialog = WindowRegistry::open<HYCZ>();
        return typeAndSave(env, shop, dialog,
                           {{"CustName", "张三"}, {"KH_ID", QString::number(shop.member)}, {"HY_klx", QString::fromUtf8(cardKind)},
                            {"Text1", "100"}},
                           QLatin1String(box), typed, QStringLiteral("Command1"),
                           QStringLiteral("select %1 from charge").arg(QLatin1String(column)),
                           QStringLiteral("select count(*) from charge"));
    };
}

// 积分兑换 for the member.
Drive exchange()
{
    return [=](TestEnvironment &env, Shop &shop, const QString &typed) {
        Openers::run(QStringLiteral("AddChance"));
        return typeAndSave(env, shop, WindowRegistry::find<AddChance>(),
                           {{"CustName", "张三"}, {"KH_ID", QString::number(shop.member)}, {"chance_title", "雨伞"}},
                           QStringLiteral("Chance_No"), typed, QStringLiteral("Command1"),
                           QStringLiteral("select Chance_No from chance"), QStringLiteral("select count(*) from chance"));
    };
}

// 积分规则设置.
Drive pointsRules()
{
    return [=](TestEnvironment &env, Shop &shop, const QString &typed) {
        return typeAndSave(env, shop, WindowRegistry::open<SetJiFen>(), {}, QStringLiteral("Text1"), typed,
                           QStringLiteral("command1"), QStringLiteral("select JFDW from setJiFen"),
                           QStringLiteral("设置成功"));
    };
}

// 产品列表: a new product 拿铁 added with the box typed (the sale price,
// which the preferential price follows, typed first).
Drive productAdd(const char *box, const char *column)
{
    return [=](TestEnvironment &env, Shop &shop, const QString &typed) {
        productmgr *list = WindowRegistry::open<productmgr>();
        return typeAndSave(env, shop, list, {{"product", "拿铁"}, {"ProductDw", "杯"}, {"productPrice", "8"}},
                           QLatin1String(box), typed, QStringLiteral("command3"),
                           QStringLiteral("select %1 from product where product = '拿铁'").arg(QLatin1String(column)),
                           QStringLiteral("select count(*) from product where product = '拿铁'"));
    };
}

// Changes one cell of a grid in place, as the grid commits it; the cell's
// row and column, and the column of the table it writes.
Outcome changeCell(TestEnvironment &env, Shop &shop, QWidget *window, int row, int column, const QString &typed,
                   const QString &sql)
{
    Outcome out;
    if (!window)
        return out;
    QAbstractItemModel *model = window->findChild<QTableView *>(QStringLiteral("DataGrid1"))->model();
    out.before = value(shop.db, sql);
    out.saved = model->setData(model->index(row, column), typed);
    out.said = lastSaid(env);
    out.after = value(shop.db, sql);
    return out;
}

// 产品列表, a cell of 咖啡's row changed in place.
Drive productCell(int column, const char *tableColumn)
{
    return [=](TestEnvironment &env, Shop &shop, const QString &typed) {
        return changeCell(env, shop, WindowRegistry::open<productmgr>(), 0, column, typed,
                          QStringLiteral("select %1 from product where product = '咖啡'").arg(QLatin1String(tableColumn)));
    };
}

// 进货单 from 甲: a coffee picked into line 0, the box typed, saved.
Drive purchase(const char *box, const char *sql)
{
    return [=](TestEnvironment &env, Shop &shop, const QString &typed) {
        frmJHd *order = WindowRegistry::open<frmJHd>();
        pickCoffee(order);
        return typeAndSave(env, shop, order, {{"GYS_MC", "甲"}}, QLatin1String(box), typed, QStringLiteral("command1"),
                           QLatin1String(sql), QStringLiteral("select count(*) from Jhd"));
    };
}

// 增加供应商 乙.
Drive supplierAdd(const char *box, const char *column)
{
    return [=](TestEnvironment &env, Shop &shop, const QString &typed) {
        return typeAndSave(env, shop, WindowRegistry::open<frmGysAdd>(), {{"GYS_MC", "乙"}}, QLatin1String(box), typed,
                           QStringLiteral("command1"),
                           QStringLiteral("select %1 from GYS where GYS_MC = '乙'").arg(QLatin1String(column)),
                           QStringLiteral("select count(*) from GYS where GYS_MC = '乙'"));
    };
}

// 修改供应商资料 of 甲, opened from the supplier list.
Drive supplierEdit(const char *box, const char *column)
{
    return [=](TestEnvironment &env, Shop &shop, const QString &typed) {
        frmGYS *list = WindowRegistry::open<frmGYS>();
        // Its suppliers are read away from the window; the edit takes the row picked there.
        Kit::waitForWork(list);
        auto *grid = list->findChild<QTableView *>(QStringLiteral("DataGrid1"));
        grid->setCurrentIndex(grid->model()->index(0, 1));
        Kit::click(list, QStringLiteral("command2"));
        return typeAndSave(env, shop, WindowRegistry::find<frmGysEdit>(), {}, QLatin1String(box), typed,
                           QStringLiteral("command1"),
                           QStringLiteral("select %1 from GYS where GYS_MC = '甲'").arg(QLatin1String(column)),
                           QStringLiteral("供应商资料已保存"));
    };
}

// 会员资料: a new member 王五.
Drive memberAdd(const char *box)
{
    return [=](TestEnvironment &env, Shop &shop, const QString &typed) {
        return typeAndSave(env, shop, WindowRegistry::open<frmCustAdd>(), {{"HY_XM", "王五"}}, QLatin1String(box), typed,
                           QStringLiteral("command1"),
                           QStringLiteral("select %1 from company where HY_XM = '王五'").arg(QLatin1String(box)),
                           QStringLiteral("select count(*) from company where HY_XM = '王五'"));
    };
}

// 客户资料 of the member.
Drive memberDetail(const char *box)
{
    return [=](TestEnvironment &env, Shop &shop, const QString &typed) {
        appState().CurrentRecordId = {RecordKind::Member, qint32(shop.member)};
        Openers::run(QStringLiteral("frmCustDetail"));
        return typeAndSave(env, shop, WindowRegistry::find<frmCustDetail>(), {}, QLatin1String(box), typed,
                           QStringLiteral("command1"),
                           QStringLiteral("select %1 from company where HY_ID = %2").arg(QLatin1String(box)).arg(shop.member),
                           QStringLiteral("客户资料修改成功！"));
    };
}

// 会员类别设置: a new type 银卡.
Drive memberTypeAdd(const char *box, const char *column)
{
    return [=](TestEnvironment &env, Shop &shop, const QString &typed) {
        TestEnvironment::loginAsAdministrator();
        Openers::run(QStringLiteral("mnuFileOpen"));
        return typeAndSave(env, shop, WindowRegistry::find<setclient_type>(), {{"servicetype", "银卡"}},
                           QLatin1String(box), typed, QStringLiteral("command3"),
                           QStringLiteral("select %1 from client_type where client_type = '银卡'").arg(QLatin1String(column)),
                           QStringLiteral("select count(*) from client_type where client_type = '银卡'"));
    };
}

// 会员类别设置, a cell of 金卡's row changed in place.
Drive memberTypeCell(int column, const char *tableColumn)
{
    return [=](TestEnvironment &env, Shop &shop, const QString &typed) {
        TestEnvironment::loginAsAdministrator();
        Openers::run(QStringLiteral("mnuFileOpen"));
        return changeCell(env, shop, WindowRegistry::find<setclient_type>(), 0, column, typed,
                          QStringLiteral("select %1 from client_type where client_type = '金卡'").arg(QLatin1String(tableColumn)));
    };
}

// 系统提醒设置.
Drive reminders(const char *box, const char *column)
{
    return [=](TestEnvironment &env, Shop &shop, const QString &typed) {
        Openers::run(QStringLiteral("systx"));
        return typeAndSave(env, shop, WindowRegistry::find<systx>(), {}, QLatin1String(box), typed,
                           QStringLiteral("command1"), QStringLiteral("select %1 from DriveInfo").arg(QLatin1String(column)),
                           QStringLiteral("设置已生效"));
    };
}

// 录音及外线设置.
Drive recordingSettings(const char *box, const char *column)
{
    return [=](TestEnvironment &env, Shop &shop, const QString &typed) {
        TestEnvironment::loginAsAdministrator();
        Openers::run(QStringLiteral("mnuother"));
        return typeAndSave(env, shop, WindowRegistry::find<sysOther>(), {}, QLatin1String(box), typed,
                           QStringLiteral("command1"), QStringLiteral("select %1 from DriveInfo").arg(QLatin1String(column)),
                           QStringLiteral("设置已生效"));
    };
}

// 打印设置.
Drive printSettings()
{
    return [=](TestEnvironment &env, Shop &shop, const QString &typed) {
        Openers::run(QStringLiteral("mnuPrint"));
        return typeAndSave(env, shop, WindowRegistry::find<CompanySet>(), {}, QStringLiteral("Prtfontsize"), typed,
                           QStringLiteral("command2"), QStringLiteral("select Prtfontsize from DriveInfo"),
                           QStringLiteral("设置已生效"));
    };
}

struct Box
{
    const char *window;
    const char *box;
    Drive drive;
    std::array<const char *, 8> answers; // to typedTexts, in order
};

// The boxes. Texts that are no plain number ("abc", "1,000", "1e5") are
// refused naming the box, or with the window's own words; full-width digits
// and blanks around are read as the number; a fraction where whole numbers
// are kept, and more decimals than a column keeps, are refused; an empty
// box is refused where a number is needed.
const QList<Box> &boxes()
{
    static const QList<Box> all = {
        {"会员消费", "数量", salesAdd("num_0", "select num from SalesMX where indexflag <> (select indexflag from sales where Sal_NO = 'XF260531-0001')"),
         {"第1行数量不是数值", "=123", "=12", "第1行数量不是数值", "第1行数量不是数值", "=1.5", "=0.00005", "第1行数量不能为空"}},
        {"会员消费", "总金额", salesAdd("totalMx", "select Sal_ZJE from sales where Sal_NO <> 'XF260531-0001'"),
         {"总金额不是数值", "=123", "=12", "总金额不是数值", "总金额不是数值", "=1.5", "总金额最多 4 位小数", "总金额不能为空"}},
        {"会员消费", "优惠金额", salesAdd("receivemoney", "select Sal_SKJE from sales where Sal_NO <> 'XF260531-0001'"),
         {"优惠金额不是数值", "=123", "=12", "优惠金额不是数值", "优惠金额不是数值", "=1.5", "优惠金额最多 4 位小数", "优惠金额不能为空"}},
        {"会员消费", "折后金额", salesAdd("Text1", "select Sal_ZHJE from sales where Sal_NO <> 'XF260531-0001'"),
         {"折后金额不是数值", "=123", "=12", "折后金额不是数值", "折后金额不是数值", "=1.5", "折后金额最多 4 位小数", "折后金额不能为空"}},
        {"会员消费", "消费次数", salesAdd("Text2", "select Sal_CS from sales where Sal_NO <> 'XF260531-0001'"),
         {"消费次数不是数值", "=123", "=12", "消费次数不是数值", "消费次数不是数值",
          "消费次数必须是整数（-2147483648 至 2147483647）", "消费次数必须是整数（-2147483648 至 2147483647）", "="}},
        // Points used are kept as typed, as the window computes them; the
        // member is booked with them in whole points.
        {"会员消费", "使用积分", salesAdd("field1", "select field1 from sales where Sal_NO <> 'XF260531-0001'"),
         {"使用积分不是数值", "=123", "=12", "使用积分不是数值", "使用积分不是数值", "=1.5", "=0.00005", "="}},

        // The editor's 总金额 follows its lines: typing over it is undone at once.
        {"修改消费记录", "数量", salesDetail("num_0", "select num from SalesMX order by id limit 1"),
         {"第1行数量不是数值", "=123", "=12", "第1行数量不是数值", "第1行数量不是数值", "=1.5", "=0.00005", "第1行数量不能为空"}},
        {"修改消费记录", "优惠金额", salesDetail("receivemoney", "select Sal_SKJE from sales"),
         {"优惠金额不是数值", "=123", "=12", "优惠金额不是数值", "优惠金额不是数值", "=1.5", "优惠金额最多 4 位小数", "优惠金额不能为空"}},
        {"修改消费记录", "折后金额", salesDetail("Text1", "select Sal_ZHJE from sales"),
         {"折后金额不是数值", "=123", "=12", "折后金额不是数值", "折后金额不是数值", "=1.5", "折后金额最多 4 位小数", "折后金额不能为空"}},
        {"修改消费记录", "消费次数", salesDetail("Text2", "select Sal_CS from sales"),
         {"消费次数不是数值", "=123", "=12", "消费次数不是数值", "消费次数不是数值",
          "消费次数必须是整数（-2147483648 至 2147483647）", "消费次数必须是整数（-2147483648 至 2147483647）",
          "消费次数不能为空"}},
        {"修改消费记录", "使用积分", salesDetail("field1", "select field1 from sales"),
         {"使用积分不是数值", "=123", "=12", "使用积分不是数值", "使用积分不是数值", "=1.5", "=0.00005", "使用积分不能为空"}},

        {"会员充值", "充值金额", recharge("储值卡", "Text1", "chr_JE"),
         {"充值金额不是数值", "=123", "=12", "充值金额不是数值", "充值金额不是数值", "=2", "充值金额最多 4 位小数", "充值金额不是数值"}},
        {"会员充值", "赠送金额", recharge("储值卡", "Text2", "chr_SJE"),
         {"赠送金额不是数值", "=123", "=12", "赠送金额不是数值", "赠送金额不是数值", "=2", "赠送金额最多 4 位小数", "=0"}},
        {"会员充值", "消费次数", recharge("计次卡", "Text3", "Chr_times"),
         {"消费次数不是数值", "=123", "=12", "消费次数不是数值", "消费次数不是数值", "消费次数必须是整数（-32768 至 32767）",
          "消费次数必须是整数（-32768 至 32767）", "=0"}},
        {"会员充值", "赠送次数", recharge("计次卡", "Text4", "Chr_Stimes"),
         {"赠送次数不是数值", "=123", "=12", "赠送次数不是数值", "赠送次数不是数值", "赠送次数必须是整数（-32768 至 32767）",
          "赠送次数必须是整数（-32768 至 32767）", "=0"}},
        {"会员充值", "赠送积分", recharge("储值卡", "sjf", "Chr_JF"),
         {"赠送积分不是数值", "=123", "=12", "赠送积分不是数值", "赠送积分不是数值",
          "赠送积分必须是整数（-2147483648 至 2147483647）", "赠送积分必须是整数（-2147483648 至 2147483647）", "=0"}},

        {"积分兑换", "使用积分", exchange(),
         {"使用积分不是数值", "=123", "=12", "使用积分不是数值", "使用积分不是数值", "使用积分必须是整数（-32768 至 32767）",
          "使用积分必须是整数（-32768 至 32767）", "使用积分不能为空"}},

        {"积分规则设置", "元积1分", pointsRules(),
         {"积分单位（元积1分）不是数值", "=123", "=12", "积分单位（元积1分）不是数值", "积分单位（元积1分）不是数值", "=1.5",
          "积分单位（元积1分）最多 4 位小数", "="}},

        {"产品列表", "售价", productAdd("productPrice", "price"),
         {"售价不是数值", "=123", "=12", "售价不是数值", "售价不是数值", "=1.5", "售价最多 4 位小数", "=0"}},
        {"产品列表", "优惠价", productAdd("Yfprice", "Yfprice"),
         {"优惠价不是数值", "=123", "=12", "优惠价不是数值", "优惠价不是数值", "=1.5", "优惠价最多 4 位小数", "=0"}},
        {"产品列表", "使用积分", productAdd("Jifen", "Jifen"),
         {"使用积分不是数值", "=123", "=12", "使用积分不是数值", "使用积分不是数值", "=1.5", "=0.00005", "=0"}},
        {"产品列表", "初始库存", productAdd("KCL", "kcl"),
         {"初始库存不是数值", "=123", "=12", "初始库存不是数值", "初始库存不是数值", "=1.5", "=0.00005", "=0"}},
        {"产品列表", "进货价", productAdd("InPrice", "Inprice"),
         {"进货价不是数值", "=123", "=12", "进货价不是数值", "进货价不是数值", "=1.5", "进货价最多 4 位小数", "=0"}},
        {"产品列表（表格）", "单价", productCell(4, "price"),
         {"保存失败：单价不是数值", "=123", "=12", "保存失败：单价不是数值", "保存失败：单价不是数值", "=1.5",
          "保存失败：单价最多 4 位小数", "保存失败：单价不能为空"}},
        {"产品列表（表格）", "优惠价", productCell(5, "Yfprice"),
         {"保存失败：优惠价不是数值", "=123", "=12", "保存失败：优惠价不是数值", "保存失败：优惠价不是数值", "=1.5",
          "保存失败：优惠价最多 4 位小数", "保存失败：优惠价不能为空"}},
        {"产品列表（表格）", "使用积分", productCell(6, "Jifen"),
         {"保存失败：使用积分不是数值", "=123", "=12", "保存失败：使用积分不是数值", "保存失败：使用积分不是数值", "=1.5",
          "=0.00005", "保存失败：使用积分不能为空"}},
        {"产品列表（表格）", "库存量", productCell(8, "kcl"),
         {"保存失败：库存量不是数值", "=123", "=12", "保存失败：库存量不是数值", "保存失败：库存量不是数值", "=1.5",
          "=0.00005", "保存失败：库存量不能为空"}},
        {"产品列表（表格）", "进货价", productCell(9, "Inprice"),
         {"保存失败：进货价不是数值", "=123", "=12", "保存失败：进货价不是数值", "保存失败：进货价不是数值", "=1.5",
          "保存失败：进货价最多 4 位小数", "保存失败：进货价不能为空"}},

        {"进货单", "单价", purchase("Price_0", "select price from JhMX"),
         {"第1行单价不是数值", "=123", "=12", "第1行单价不是数值", "第1行单价不是数值", "=1.5", "第1行单价最多 4 位小数",
          "第1行单价不能为空"}},
        // A quantity of 0.00005 at 12 is a total of nothing to the cent.
        {"进货单", "数量", purchase("num_0", "select num from JhMX"),
         {"第1行数量不是数值", "=123", "=12", "第1行数量不是数值", "第1行数量不是数值", "=1.5",
          "进货商品输入有错误，不能保存进货单：第1行单价×数量不足 0.01 元，小计为 0", "第1行数量不能为空"}},
        {"进货单", "小计", purchase("TotalSM_0", "select unitprice from JhMX"),
         {"第1行小计不是数值", "=123", "=12", "第1行小计不是数值", "第1行小计不是数值", "=1.5", "第1行小计最多 4 位小数",
          "第1行小计不能为空"}},
        {"进货单", "总金额", purchase("totalMx", "select JHD_JE from Jhd"),
         {"进货商品输入有错误，不能保存进货单：总金额不是数值", "=123", "=12",
          "进货商品输入有错误，不能保存进货单：总金额不是数值", "进货商品输入有错误，不能保存进货单：总金额不是数值", "=1.5",
          "总金额最多 4 位小数", "进货商品输入有错误，不能保存进货单：总金额不能为空"}},
        {"进货单", "付款金额", purchase("receivemoney", "select JHD_SKJE from Jhd"),
         {"付款金额不是数值", "=123", "=12", "付款金额不是数值", "付款金额不是数值", "=1.5", "付款金额最多 4 位小数",
          "付款金额不能为空"}},

        {"增加供应商", "期初未付款", supplierAdd("GYS_WFJE", "GYS_WFJE"),
         {"期初未付款不是数值", "=123", "=12", "期初未付款不是数值", "期初未付款不是数值", "=1.5", "期初未付款最多 4 位小数",
          "期初未付款不能为空"}},
        {"增加供应商", "累计金额", supplierAdd("gys_ZJE", "GYS_ZJE"),
         {"累计金额不是数值", "=123", "=12", "累计金额不是数值", "累计金额不是数值", "=1.5", "累计金额最多 4 位小数",
          "累计金额不能为空"}},
        {"增加供应商", "总数量", supplierAdd("Gys_ZSL", "GYS_ZSL"),
         {"总数量不是数值", "=123", "=12", "总数量不是数值", "总数量不是数值", "=1.5", "=0.00005", "总数量不能为空"}},
        {"修改供应商资料", "未付金额", supplierEdit("GYS_WFJE", "GYS_WFJE"),
         {"期初未付款不是数值", "=123", "=12", "期初未付款不是数值", "期初未付款不是数值", "=1.5", "期初未付款最多 4 位小数",
          "期初未付款不能为空"}},
        {"修改供应商资料", "累计金额", supplierEdit("gys_ZJE", "GYS_ZJE"),
         {"累计金额不是数值", "=123", "=12", "累计金额不是数值", "累计金额不是数值", "=1.5", "累计金额最多 4 位小数",
          "累计金额不能为空"}},
        {"修改供应商资料", "总数量", supplierEdit("Gys_ZSL", "GYS_ZSL"),
         {"总数量不是数值", "=123", "=12", "总数量不是数值", "总数量不是数值", "=1.5", "=0.00005", "总数量不能为空"}},

        {"会员资料", "余额", memberAdd("HY_YE"),
         {"余额并非数字", "=123", "=12", "余额并非数字", "余额并非数字", "=1.5", "余额最多 4 位小数", "余额并非数字"}},
        {"会员资料", "积分", memberAdd("HY_JF"),
         {"积分并非数字", "=123", "=12", "积分并非数字", "积分并非数字", "=1.5", "=0.00005", "积分并非数字"}},
        {"会员资料", "总金额", memberAdd("HY_ZJE"),
         {"总金额并非数字", "=123", "=12", "总金额并非数字", "总金额并非数字", "=1.5", "总金额最多 4 位小数", "总金额并非数字"}},
        {"会员资料", "次数", memberAdd("HY_CS"),
         {"次数并非数字", "=123", "=12", "次数并非数字", "次数并非数字", "=1.5", "=0.00005", "次数并非数字"}},
        {"客户资料", "余额", memberDetail("HY_YE"),
         {"余额并非数字", "=123", "=12", "余额并非数字", "余额并非数字", "=1.5", "余额最多 4 位小数", "余额并非数字"}},
        {"客户资料", "积分", memberDetail("HY_JF"),
         {"积分并非数字", "=123", "=12", "积分并非数字", "积分并非数字", "=1.5", "=0.00005", "积分并非数字"}},
        {"客户资料", "总金额", memberDetail("HY_ZJE"),
         {"总金额并非数字", "=123", "=12", "总金额并非数字", "总金额并非数字", "=1.5", "总金额最多 4 位小数", "总金额并非数字"}},
        {"客户资料", "次数", memberDetail("HY_CS"),
         {"次数并非数字", "=123", "=12", "次数并非数字", "次数并非数字", "=1.5", "=0.00005", "次数并非数字"}},

        {"会员类别设置", "折扣率", memberTypeAdd("Text1", "zkrate"),
         {"保存失败：折扣率不是数值", "=123", "=12", "保存失败：折扣率不是数值", "保存失败：折扣率不是数值", "=1.5", "=0.00005",
          "保存失败：折扣率不能为空"}},
        {"会员类别设置", "消费下限", memberTypeAdd("Text2", "jfxx"),
         {"保存失败：消费下限不是数值", "=123", "=12", "保存失败：消费下限不是数值", "保存失败：消费下限不是数值", "=1.5",
          "=0.00005", "保存失败：消费下限不能为空"}},
        {"会员类别设置", "消费上限", memberTypeAdd("Text3", "jfsx"),
         {"保存失败：消费上限不是数值", "=123", "=12", "保存失败：消费上限不是数值", "保存失败：消费上限不是数值", "=1.5",
          "=0.00005", "保存失败：消费上限不能为空"}},
        {"会员类别设置（表格）", "折扣率", memberTypeCell(2, "zkrate"),
         {"保存失败：折扣率不是数值", "=123", "=12", "保存失败：折扣率不是数值", "保存失败：折扣率不是数值", "=1.5", "=0.00005",
          "保存失败：折扣率不能为空"}},
        {"会员类别设置（表格）", "消费下限", memberTypeCell(3, "jfxx"),
         {"保存失败：消费下限不是数值", "=123", "=12", "保存失败：消费下限不是数值", "保存失败：消费下限不是数值", "=1.5",
          "=0.00005", "保存失败：消费下限不能为空"}},
        {"会员类别设置（表格）", "消费上限", memberTypeCell(4, "jfsx"),
         {"保存失败：消费上限不是数值", "=123", "=12", "保存失败：消费上限不是数值", "保存失败：消费上限不是数值", "=1.5",
          "=0.00005", "保存失败：消费上限不能为空"}},

        {"系统提醒设置", "提前N天提醒", reminders("Text1", "SRday"),
         {"设置中含非法数字", "=123", "=12", "设置中含非法数字", "设置中含非法数字",
          "生日提醒天数必须是整数（-2147483648 至 2147483647）", "生日提醒天数必须是整数（-2147483648 至 2147483647）",
          "设置中含非法数字"}},
        {"系统提醒设置", "余额少于N元提醒", reminders("Text2", "HYJE"),
         {"设置中含非法数字", "=123", "=12", "设置中含非法数字", "设置中含非法数字", "=1.5", "余额提醒金额最多 4 位小数",
          "设置中含非法数字"}},
        {"系统提醒设置", "到期前N日提醒", reminders("Text3", "DQday"),
         {"设置中含非法数字", "=123", "=12", "设置中含非法数字", "设置中含非法数字",
          "到期提醒天数必须是整数（-2147483648 至 2147483647）", "到期提醒天数必须是整数（-2147483648 至 2147483647）",
          "设置中含非法数字"}},

        {"打印设置", "打印字号", printSettings(),
         {"打印字号不是数值", "=123", "=12", "打印字号不是数值", "打印字号不是数值", "=1.5", "打印字号最多 1 位小数", "="}},

        {"录音及外线设置", "接到外线号", recordingSettings("Text1", "OutLine"),
         {"号码不是一个数值", "号码超出范围（0 至 9）", "号码超出范围（0 至 9）", "号码不是一个数值", "号码不是一个数值",
          "号码必须是整数（0 至 9）", "号码必须是整数（0 至 9）", "="}},
        {"录音及外线设置", "录音保存天数", recordingSettings("Text3", "DelRecDay"),
         {"天数不是一个数值", "=123", "=12", "天数不是一个数值", "天数不是一个数值", "天数必须是整数（0 至 32767）",
          "天数必须是整数（0 至 32767）", "="}},
    };
    return all;
}

} // namespace

class TestTypedNumbers : public QObject
{
    Q_OBJECT
private slots:
    void everyBoxAnswersAlike_data()
    {
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("answer");
        for (int b = 0; b < boxes().size(); ++b) {
            const Box &box = boxes().at(b);
            for (size_t i = 0; i < typedTexts.size(); ++i) {
                QTest::addRow("%s %s: \"%s\"", box.window, box.box, typedTexts.at(i))
                    << b << QString::fromUtf8(typedTexts.at(i)) << QString::fromUtf8(box.answers.at(i));
            }
        }
    }
    void everyBoxAnswersAlike()
    {
        QFETCH(int, box);
        QFETCH(QString, typed);
        QFETCH(QString, answer);
        TestEnvironment env;
        Clock::Pinned pinned(moment);
        Shop shop{env.useLocalDatabase()};
        env.loginAs(QStringLiteral("system"), TestEnvironment::rights(QStringLiteral("1"), {"e_cust", "b_work", "e_conn"}, true));
        makeShop(shop);

        const Outcome out = boxes().at(box).drive(env, shop, typed);
        if (answer.startsWith(QLatin1Char('='))) {
            QVERIFY2(out.saved, qPrintable(out.said));
            QCOMPARE(shown(out.after), answer.mid(1));
            return;
        }
        QVERIFY2(!out.saved, qPrintable(shown(out.after)));
        QCOMPARE(out.said, answer);
        // Refused: the column holds what it held.
        QCOMPARE(shown(out.after), shown(out.before));
    }
};

QTEST_MAIN(TestTypedNumbers)
#include "tst_typednumbers.moc"
