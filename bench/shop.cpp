/*
 * Generates the test shop: a SQLite file filled with made-up members, products, sales, recharges,
 * calls and other records. Every random draw comes from one generator with a fixed seed, taken in
 * a fixed order, so a given Size repeats the same draws. ensure() reuses a file already made for
 * the size and generator version. Otherwise it builds one under a .part name with the indexes left
 * off, fills it through Writer, adds the indexes and renames it. Writer::run() writes all tables
 * in one transaction and in a set order, because sales() needs the product prices and member types
 * that products() and members() keep.
 */
#include "shop.h"

#include "shared/data/state/appstate.h"
#include "shared/data/sessions/database.h"
#include "shared/data/state/passwords.h"
#include "shared/data/state/rights.h"
#include "shared/data/schema/schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlRecord>

#include <cstdio>

namespace Shop {
namespace {

// Raise when the generated data changes, so that older files are not reused.
constexpr int generatorVersion = 2;
// A fixed seed: the same size gives the same sequence of draws, and with it the same rows, on
// every generation.
constexpr quint32 seed = 20260531;

// These lists are drawn from with equal weight for each entry; an entry may be more than one
// character, as two of the surnames are.
const char *const surnames[] = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周", "徐", "孙", "马", "朱",
                                "胡", "郭", "何", "高", "林", "罗", "郑", "梁", "谢", "宋", "唐", "许", "韩", "冯",
                                "邓", "曹", "彭", "曾", "肖", "田", "董", "袁", "潘", "于", "蒋", "蔡", "欧阳", "司马"};
const char *const givenChars[] = {"伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "军", "洋", "勇", "艳", "杰", "娟",
                                  "涛", "明", "超", "秀", "霞", "平", "刚", "桂", "英", "华", "玉", "兰", "文", "辉",
                                  "建", "国", "红", "梅", "鑫", "婷", "雪", "琳", "晨", "宇", "浩", "欣", "怡", "佳",
                                  "子", "涵", "博", "思", "雨", "萱", "俊", "嘉"};
const char *const areaCodes[] = {"0571", "0574", "0575", "0579", "021", "010", "020", "0755", "025", "0512"};
const char *const mobilePrefixes[] = {"130", "131", "133", "135", "136", "137", "138", "139", "150", "151", "152",
                                      "155", "158", "159", "166", "177", "180", "181", "186", "187", "188", "189", "199"};
const char *const streets[] = {"文三路", "延安路", "解放路", "中山北路", "凤起路", "体育场路", "天目山路", "莫干山路",
                               "教工路", "古墩路", "庆春路", "建国北路", "环城西路", "学院路", "文一路"};
const char *const memberTypes[] = {"普通", "银卡", "金卡", "VIP"};
// Discount rates in percent, one for each entry of memberTypes at the same index. Sales multiply
// by them, so 90 charges 90% of the preferential price.
const int memberTypeRates[] = {100, 95, 90, 85};
const char *const goods[] = {"洗发水", "护发素", "沐浴露", "洁面乳", "爽肤水", "乳液", "面霜", "精华液", "面膜",
                             "眼霜", "防晒霜", "隔离霜", "粉底液", "口红", "香水", "护手霜", "身体乳", "卸妆油",
                             "发膜", "染发剂", "修甲套装", "足浴盐", "按摩精油", "香薰蜡烛", "茶叶礼盒"};
const char *const sizes[] = {"50ml", "100ml", "200ml", "250ml", "500ml", "礼盒装", "旅行装", "套装", "特惠装",
                             "升级版", "经典款", "限量版", "家庭装", "小样", "补充装", "豪华装", "单片", "十片装",
                             "三瓶装", "体验装"};
const char *const actionTypes[] = {"电话", "拜访", "短信", "邮件", "到店"};
const char *const priorities[] = {"一般", "重要", "紧急"};
const char *const prizes[] = {"保温杯", "雨伞", "毛巾礼盒", "购物袋", "面膜一盒", "洗发水小样", "代金券50元", "电饭煲"};
const char *const feedbackTypes[] = {"建议", "投诉", "咨询", "表扬", "退换"};
// The three empty entries mean one draw in three gives no remark.
const char *const remarks[] = {"", "", "", "老顾客", "朋友介绍", "周末来店", "喜欢新品", "对价格敏感", "需回访"};

// Fills an open, empty shop database with the rows of one Size. Each row's values depend on every
// draw taken before it, so the tables are written in the order run() calls them.
class Writer
{
public:
    Writer(Db::Connection db, const Size &size)
        : m_db(db)
        , m_size(size)
        , m_rng(seed)
    {
    }

    bool run(QString *error)
    {
        m_error = error;
        Db::Query pragma(m_db);
        // A generator writes once; the program's own settings apply to the result.
        pragma.exec(QStringLiteral("PRAGMA synchronous=OFF"));
        // A negative cache_size is in KiB, so this asks SQLite for a page cache of 256 MiB.
        pragma.exec(QStringLiteral("PRAGMA cache_size=-262144"));
        // All tables go in one transaction, and no commit happens after a failure, so a failed
        // generation never commits part of the data.
        Db::Transaction transaction(m_db);
        if (!transaction.isActive())
            return fail(transaction.failure().error);
        // Order matters: products() fills m_products and members() fills m_memberTypes before
        // sales() reads them. && stops at the first writer that fails, whose reason is already in
        // `error`.
        const bool ok = operators() && lookups() && products() && members() && sales() && recharges() && calls()
                        && interactions() && exchanges() && feedback() && settings();
        if (!ok)
            return false;
        if (const Result committed = transaction.commit(); !committed)
            return fail(committed.error);
        return true;
    }

private:
    bool fail(const QString &why)
    {
        if (m_error)
            *m_error = why;
        return false;
    }

    // bounded(n) is uniform over 0 to n - 1; n must be positive.
    int pick(int n) { return int(m_rng.bounded(quint32(n))); }
    // N comes from the array's type, so the draw covers every entry of whatever list is passed.
    template<typename T, size_t N>
    QString pickOf(const T (&list)[N])
    {
        return QString::fromUtf8(list[pick(int(N))]);
    }
    // chance(30) is true when a draw from 0 to 99 falls below 30, which happens 30 times in 100.
    bool chance(int percent) { return pick(100) < percent; }
    QString digits(int n)
    {
        QString s;
        for (int i = 0; i < n; ++i)
            s += QChar(u'0' + pick(10));
        return s;
    }

    // A few operators do most of the work, as in a real shop.
    QString owner()
    {
        // A cumulative walk: r from 0 to 9 gives system, 10 to 24 the first operator, 25 to 49 the
        // second, and so on. The weights add up to 100, so the final return is not reached while
        // operators() has at least five entries.
        static const int weights[] = {10, 15, 25, 20, 20, 10}; // system, then operators()
        int r = pick(100);
        for (int i = 0; i < 6; ++i) {
            if (r < weights[i])
                return i == 0 ? QStringLiteral("system") : Shop::operators().at(i - 1).name;
            r -= weights[i];
        }
        return QStringLiteral("system");
    }
    QString flag(int percentOn) { return chance(percentOn) ? QStringLiteral("1") : QStringLiteral("0"); }

    QDate dayOf(qint64 i, qint64 count) const
    {
        const QDate first = firstDay(m_size);
        // Spreads record i of `count` evenly from firstDay to lastDay: with 364 days between them
        // and 1000 records, record 500 falls 182 days in. qMax keeps a count of 0 from dividing by
        // zero.
        return first.addDays(first.daysTo(lastDay()) * i / qMax<qint64>(1, count));
    }
    QString moment(const QDate &day)
    {
        // Hours run from 9 to 20, minutes and seconds from 0 to 59, each padded to two digits.
        return day.toString(QStringLiteral("yyyy-MM-dd"))
               + QStringLiteral(" %1:%2:%3")
                     .arg(9 + pick(12), 2, 10, QLatin1Char('0'))
                     .arg(pick(60), 2, 10, QLatin1Char('0'))
                     .arg(pick(60), 2, 10, QLatin1Char('0'));
    }

    // Draws from 1 to members inclusive; m_memberTypes is indexed by this value minus one.
    int member() { return 1 + pick(m_size.members); }

    // Prepares `sql` and runs it once a row with the values `fill` binds.
    template<typename Fill>
    bool rows(const QString &sql, int count, Fill fill)
    {
        Db::Query q(m_db);
        // One prepare serves every row, and the failure message carries the statement, so the
        // reason shows which table failed.
        if (!q.prepare(sql))
            return fail(q.lastError().text() + QStringLiteral(": ") + sql);
        for (int i = 0; i < count; ++i) {
            // `fill` binds this row's values in the order of the statement's placeholders.
            fill(q, i);
            if (!q.exec())
                return fail(q.lastError().text() + QStringLiteral(": ") + sql);
        }
        return true;
    }

    bool operators()
    {
        // Every operator gets the hash of the same password. Scope 1 gets 1 in permission and in
        // all six d_ columns; the other scopes get 0 there.
        return rows(QStringLiteral("insert into sys_user (user_name, user_pwd, permission, Uright, e_cust, e_conn,"
                                   " e_acti, e_chan, e_sals, e_serv, d_cust, d_conn, d_acti, d_chan, d_sals, d_serv,"
                                   " b_rept, b_work, b_hist, a_conn) values (?, ?, ?, ?, '1', '1', '1', '1', '1', '1',"
                                   " ?, ?, ?, ?, ?, ?, '1', '1', '1', '1')"),
                    int(Shop::operators().size()), [&](Db::Query &q, int i) {
                        const Operator &op = Shop::operators().at(i);
                        q.addBindValue(op.name);
                        q.addBindValue(Passwords::hash(QStringLiteral("1234")));
                        q.addBindValue(op.scope == 1 ? QStringLiteral("1") : QStringLiteral("0"));
                        q.addBindValue(QString::number(op.scope));
                        // Six values, for the six d_ columns between the fixed e_ and b_ ones.
                        for (int d = 0; d < 6; ++d)
                            q.addBindValue(op.scope == 1 ? QStringLiteral("1") : QStringLiteral("0"));
                    });
    }

    bool lookups()
    {
        // Four member types, in the order whose indexes m_memberTypes stores.
        return rows(QStringLiteral("insert into client_type (client_type, zkrate) values (?, ?)"), 4,
                    [&](Db::Query &q, int i) {
                        q.addBindValue(QString::fromUtf8(memberTypes[i]));
                        q.addBindValue(memberTypeRates[i]);
                    });
    }

    bool products()
    {
        m_products.clear();
        return rows(QStringLiteral("insert into product (product, Product_no, description, price, Yfprice, Jifen, dw,"
                                   " kcl, Inprice) values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    m_size.products, [&](Db::Query &q, int i) {
                        const int n = int(std::size(goods));
                        // Names cycle through goods first and sizes second: with 25 goods, i = 25
                        // gives the first good with the second size, so names repeat only after 25
                        // × 20 = 500 products.
                        const QString name = QString::fromUtf8(goods[i % n]) + QString::fromUtf8(sizes[(i / n) % std::size(sizes)]);
                        // Prices run from 10 to 305 in steps of 5. The preferential price takes
                        // off 0, 1 or 2 tenths in whole units, so 85 gives 85, 77 or 69.
                        const int price = 10 + pick(60) * 5;
                        m_products.append({name, price, price - price / 10 * pick(3)});
                        q.addBindValue(name);
                        q.addBindValue(QStringLiteral("P%1").arg(i + 1, 5, 10, QLatin1Char('0')));
                        q.addBindValue(QStringLiteral("品牌%1").arg(1 + pick(30)));
                        q.addBindValue(price);
                        q.addBindValue(m_products.last().preferential);
                        // Points are a tenth of the price rounded down, and the purchase price is
                        // 60% of the price.
                        q.addBindValue(price / 10);
                        q.addBindValue(QStringLiteral("件"));
                        q.addBindValue(200 + pick(2000));
                        q.addBindValue(price * 6 / 10);
                    });
    }

    QString chineseName()
    {
        QString name = pickOf(surnames) + pickOf(givenChars);
        if (chance(65))
            name += pickOf(givenChars);
        return name;
    }
    QString mobile() { return pickOf(mobilePrefixes) + digits(8); }
    QString landline() { return pickOf(areaCodes) + QLatin1Char('-') + QChar(u'2' + pick(7)) + digits(7); }

    bool members()
    {
        // Card numbers rise by 1, or one time in ten by up to 5, so they stay unique and ordered
        // but leave gaps.
        int number = 88000000;
        m_memberTypes.resize(m_size.members);
        return rows(QStringLiteral("insert into company (HY_NO, HY_XM, HY_XB, HY_DH, HY_Mobil, HY_LB, HY_KLX, HY_BKRQ,"
                                   " HY_DQRQ, HY_KZT, HY_BZ, HY_YE, HY_JF, HY_ZJE, HY_CS, HY_SR, HY_email, HY_YB, HY_ZJ,"
                                   " HY_ZJH, HY_DZ, HY_TJR, HY_GK, HY_CZZ, HY_CJSJ) values (?, ?, ?, ?, ?, ?, ?, ?, ?,"
                                   " ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    m_size.members, [&](Db::Query &q, int i) {
                        number += 1 + (chance(10) ? pick(5) : 0);
                        const QDate joined = dayOf(i, m_size.members);
                        // Six members in ten get the first type and the rest get one of the other
                        // three evenly; the index is kept for sales().
                        const int type = chance(60) ? 0 : 1 + pick(3);
                        m_memberTypes[i] = type;
                        const bool storedValue = chance(75);
                        QString phone;
                        // Half the members give a landline, two in ten a landline and a mobile
                        // joined by '/', and three in ten nothing in this column. sampleMembers
                        // and calls() read this form back.
                        const int kind = pick(10);
                        if (kind < 5)
                            phone = landline();
                        else if (kind < 7)
                            phone = landline() + QLatin1Char('/') + mobile();
                        const QString mob = chance(85) ? mobile() : QString();
                        q.addBindValue(QString::number(number));
                        q.addBindValue(chineseName());
                        q.addBindValue(chance(62) ? QStringLiteral("女") : QStringLiteral("男"));
                        q.addBindValue(phone);
                        q.addBindValue(mob);
                        q.addBindValue(QString::fromUtf8(memberTypes[type]));
                        q.addBindValue(storedValue ? QStringLiteral("储值卡") : QStringLiteral("计次卡"));
                        q.addBindValue(joined.toString(QStringLiteral("yyyy-MM-dd")));
                        q.addBindValue(joined.addYears(1 + pick(3)).toString(QStringLiteral("yyyy-MM-dd")));
                        q.addBindValue(chance(97) ? QStringLiteral("可用") : QStringLiteral("挂失"));
                        q.addBindValue(pickOf(remarks));
                        // Values follow the column order of the insert. Stored-value cards get a
                        // balance from 0 to 4999.99, and count cards a balance of 0 with up to 29
                        // uses instead.
                        q.addBindValue(storedValue ? double(pick(500000)) / 100 : 0.0);
                        q.addBindValue(pick(5000));
                        q.addBindValue(double(pick(2000000)) / 100);
                        q.addBindValue(storedValue ? 0 : pick(30));
                        q.addBindValue(QDate(1950 + pick(55), 1 + pick(12), 1 + pick(28)).toString(QStringLiteral("yyyy-MM-dd")));
                        q.addBindValue(chance(20) ? QStringLiteral("m%1@example.com").arg(number) : QString());
                        q.addBindValue(QStringLiteral("3100%1").arg(pick(100), 2, 10, QLatin1Char('0')));
                        q.addBindValue(QStringLiteral("身份证"));
                        q.addBindValue(chance(40) ? QStringLiteral("3301") + digits(14) : QString());
                        q.addBindValue(QStringLiteral("杭州市") + pickOf(streets) + QString::number(1 + pick(400))
                                       + QStringLiteral("号"));
                        q.addBindValue(chance(10) ? chineseName() : QString());
                        q.addBindValue(flag(30));
                        q.addBindValue(owner());
                        q.addBindValue(joined.toString(QStringLiteral("yyyy-MM-dd")));
                    });
    }

    // Popular products sell more: the square of a uniform draw leans low.
    int product()
    {
        // Squaring leans low: a product lands in the first quarter of the list whenever u < 0.5,
        // that is half the time. qMin keeps the index below products, which must be positive.
        const double u = m_rng.generateDouble();
        return qMin(int(u * u * m_size.products), m_size.products - 1);
    }

    bool sales()
    {
        // Both statements are prepared once and reused for every sale: first each sale's lines,
        // then its head row with the totals the lines add up to.
        Db::Query head(m_db), line(m_db);
        if (!head.prepare(QStringLiteral("insert into sales (companyid, Sal_NO, Sal_date, Sal_ZJE, Sal_SKJE, Sal_ZHJE,"
                                         " indexflag, Sal_BZ, field1, field2, Sal_CS, sal_gk, sal_CZZ) values (?, ?, ?,"
                                         " ?, ?, ?, ?, ?, ?, '', ?, ?, ?)"))
            || !line.prepare(QStringLiteral("insert into SalesMX (productname, companyid, price, Yfprice, zk, num,"
                                            " unitprice, jifen, salesdate, indexflag) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")))
            return fail(m_db.lastError().text());
        qint64 linesLeft = m_size.lines;
        QDate day;
        int serial = 0;
        for (int i = 0; i < m_size.sales; ++i) {
            const QDate d = dayOf(i, m_size.sales);
            // serial counts the sales within one day and restarts at 1 when dayOf moves to a new
            // day; it becomes the last four digits of the sale number.
            serial = d == day ? serial + 1 : 1;
            day = d;
            const int salesLeft = m_size.sales - i;
            // Lines spread so that the lines add up to the size exactly.
            const int base = int(linesLeft / salesLeft);
            const int count = base + (pick(salesLeft) < linesLeft % salesLeft ? 1 : 0);
            linesLeft -= count;
            const int who = member();
            // The rate comes from the buyer's member type, which members() recorded.
            const int rate = memberTypeRates[m_memberTypes.at(who - 1)];
            const QString date = d.toString(QStringLiteral("yyyy-MM-dd"));
            // The same key goes into the head's indexflag and into every line's indexflag, which
            // links a sale to its lines.
            const QString key = QStringLiteral("%1%2%3%4%5%6")
                                    .arg(d.year())
                                    .arg(d.month())
                                    .arg(d.day())
                                    .arg(9 + serial / 60)
                                    .arg(serial % 60)
                                    .arg(10000 + pick(90000));
            double market = 0, preferential = 0, discounted = 0;
            for (int l = 0; l < count; ++l) {
                const Product &p = m_products.at(product());
                const int num = chance(80) ? 1 : 2 + pick(3);
                // Preferential price × quantity × rate percent, rounded to whole cents: price 77,
                // quantity 2 and rate 95 give 14630 cents, so the amount is 146.3.
                const double amount = double(qRound64(double(p.preferential) * num * rate)) / 100;
                market += p.price * num;
                preferential += p.preferential * num;
                discounted += amount;
                line.addBindValue(p.name);
                line.addBindValue(who);
                line.addBindValue(p.price);
                line.addBindValue(p.preferential);
                line.addBindValue(rate);
                line.addBindValue(num);
                line.addBindValue(amount);
                // Points are a tenth of the list price, rounded down, for each item.
                line.addBindValue(p.price / 10 * num);
                line.addBindValue(date);
                line.addBindValue(key);
                if (!line.exec())
                    return fail(line.lastError().text());
            }
            head.addBindValue(who);
            // The sale number is XF, the day as yyMMdd, a '-', and the serial padded to four
            // digits.
            head.addBindValue(QStringLiteral("XF%1-%2").arg(d.toString(QStringLiteral("yyMMdd"))).arg(serial, 4, 10, QLatin1Char('0')));
            head.addBindValue(date);
            head.addBindValue(market);
            head.addBindValue(preferential);
            head.addBindValue(discounted);
            head.addBindValue(key);
            head.addBindValue(pickOf(remarks));
            // Sal_CS is 10 to 100 in tens for one sale in ten, and 0 otherwise.
            head.addBindValue(chance(10) ? 10 * (1 + pick(10)) : 0);
            head.addBindValue(chance(20) ? 1 : 0);
            head.addBindValue(flag(30));
            head.addBindValue(owner());
            if (!head.exec())
                return fail(head.lastError().text());
        }
        return true;
    }

    bool recharges()
    {
        // A count-card recharge records 0 in the amount columns and 10, 20 or 30 uses instead. A
        // stored-value one records the amount and a tenth of it.
        static const int amounts[] = {100, 200, 300, 500, 1000, 2000};
        return rows(QStringLiteral("insert into charge (chr_time, companyid, chr_JE, chr_SJE, HY_KLX, Chr_times,"
                                   " Chr_Stimes, Chr_JF, DQtime, Chr_CZZ, description, GK) values (?, ?, ?, ?, ?, ?, ?,"
                                   " ?, ?, ?, ?, ?)"),
                    m_size.recharges, [&](Db::Query &q, int i) {
                        const QDate d = dayOf(i, m_size.recharges);
                        const int amount = amounts[pick(6)];
                        const bool countCard = chance(25);
                        q.addBindValue(d.toString(QStringLiteral("yyyy-MM-dd")));
                        q.addBindValue(member());
                        q.addBindValue(countCard ? 0 : amount);
                        q.addBindValue(countCard ? 0 : amount / 10);
                        q.addBindValue(countCard ? QStringLiteral("计次卡") : QStringLiteral("储值卡"));
                        q.addBindValue(countCard ? 10 * (1 + pick(3)) : 0);
                        q.addBindValue(countCard ? pick(3) : 0);
                        q.addBindValue(amount / 10);
                        q.addBindValue(d.addYears(1).toString(QStringLiteral("yyyy-MM-dd")));
                        q.addBindValue(owner());
                        q.addBindValue(pickOf(remarks));
                        q.addBindValue(flag(30));
                    });
    }

    bool calls()
    {
        Db::Query phones(m_db);
        // The lookup is reused for every caller, and finish() after each lookup releases its
        // result before the next exec.
        phones.prepare(QStringLiteral("select HY_Mobil, HY_DH, HY_XM from company where HY_ID = ?"));
        return rows(QStringLiteral("insert into CL_Cidlist (DateTime, CallerID, UserNO, CidName, Contant, WavFile)"
                                   " values (?, ?, ?, ?, ?, ?)"),
                    m_size.calls, [&](Db::Query &q, int i) {
                        // Most callers are members, by the mobile or the landline they gave.
                        QString number, name;
                        if (chance(70)) {
                            phones.addBindValue(member());
                            if (phones.exec() && phones.next()) {
                                const QString mob = phones.value(0).toString();
                                // A member with a mobile is shown calling from it 70% of the time,
                                // otherwise from the first landline without its '-'. A member with
                                // no phone at all leaves the number empty, and a random number is
                                // drawn instead.
                                number = !mob.isEmpty() && chance(70)
                                             ? mob
                                             : phones.value(1).toString().section(QLatin1Char('/'), 0, 0);
                                number.remove(QLatin1Char('-'));
                                name = phones.value(2).toString();
                            }
                            phones.finish();
                        }
                        if (number.isEmpty())
                            number = chance(60) ? mobile() : QString(landline()).remove(QLatin1Char('-'));
                        const QString when = moment(dayOf(i, m_size.calls));
                        q.addBindValue(when);
                        q.addBindValue(number);
                        q.addBindValue(name);
                        q.addBindValue(owner());
                        q.addBindValue(chance(20) ? QStringLiteral("咨询") : QString());
                        // The recording's name is the call's time with every non-digit removed,
                        // followed by .wav.
                        q.addBindValue(chance(30) ? QString(when).remove(QRegularExpression(QStringLiteral("[^0-9]")))
                                                        + QStringLiteral(".wav")
                                                  : QString());
                    });
    }

    bool interactions()
    {
        return rows(QStringLiteral("insert into KH_ACT (companyid, Action_Connect, ActionType, BeginTime, EndTime,"
                                   " action_Class, alert, alerttime, field1, field2, field3, field4, Action_Discription,"
                                   " public, Action_CZZ) values (?, ?, ?, ?, ?, ?, ?, ?, ?, '', '', '', ?, ?, ?)"),
                    m_size.interactions, [&](Db::Query &q, int i) {
                        const QDate d = dayOf(i, m_size.interactions);
                        const QString begin = moment(d);
                        // One interaction in twenty sets an alert, due three days after the
                        // interaction's day.
                        const bool alert = chance(5);
                        q.addBindValue(member());
                        q.addBindValue(chineseName());
                        q.addBindValue(pickOf(actionTypes));
                        q.addBindValue(begin);
                        q.addBindValue(begin);
                        q.addBindValue(pickOf(priorities));
                        q.addBindValue(alert ? QStringLiteral("1") : QStringLiteral("0"));
                        q.addBindValue(alert ? moment(d.addDays(3)) : QString());
                        q.addBindValue(chance(50) ? QStringLiteral("本店") : QStringLiteral("电话"));
                        q.addBindValue(QStringLiteral("回访新品使用情况，") + pickOf(remarks));
                        q.addBindValue(flag(30));
                        q.addBindValue(owner());
                    });
    }

    bool exchanges()
    {
        // The two tables get the same number of rows, but each chanceMX row draws its own member.
        const bool ok = rows(QStringLiteral("insert into chance (companyid, chance_title, Chance_No, createtime,"
                                            " description, chance_GK, chance_CZZ) values (?, ?, ?, ?, ?, ?, ?)"),
                             m_size.exchanges, [&](Db::Query &q, int i) {
                                 q.addBindValue(member());
                                 q.addBindValue(pickOf(prizes));
                                 q.addBindValue(QString::number(100 * (1 + pick(20))));
                                 q.addBindValue(dayOf(i, m_size.exchanges).toString(QStringLiteral("yyyy-MM-dd")));
                                 q.addBindValue(pickOf(remarks));
                                 q.addBindValue(flag(30));
                                 q.addBindValue(owner());
                             });
        return ok && rows(QStringLiteral("insert into chanceMX (companyid) values (?)"), m_size.exchanges,
                          [&](Db::Query &q, int) { q.addBindValue(member()); });
    }

    bool feedback()
    {
        return rows(QStringLiteral("insert into service (companyid, service_type, service_product, service_Begintime,"
                                   " service_connect, service_endtime, service_end, description, field1, field2, field3,"
                                   " field4, service_gk, service_CZZ) values (?, ?, ?, ?, ?, ?, ?, ?, ?, '', '', '', ?, ?)"),
                    m_size.feedback, [&](Db::Query &q, int i) {
                        const QDate d = dayOf(i, m_size.feedback);
                        const bool done = chance(80);
                        q.addBindValue(member());
                        q.addBindValue(pickOf(feedbackTypes));
                        // The product is drawn with the same low-leaning weight as sales.
                        q.addBindValue(m_products.at(product()).name);
                        q.addBindValue(moment(d));
                        q.addBindValue(chineseName());
                        q.addBindValue(done ? moment(d.addDays(pick(5))) : QString());
                        q.addBindValue(done ? QStringLiteral("完成") : QStringLiteral("未完成"));
                        q.addBindValue(QStringLiteral("顾客反映") + pickOf(remarks));
                        q.addBindValue(chance(50) ? QStringLiteral("本店") : QStringLiteral("上门"));
                        q.addBindValue(flag(30));
                        q.addBindValue(owner());
                    });
    }

    bool settings()
    {
        Db::Query q(m_db);
        // `||` turns a failed update into fail(), which returns false with the reason set.
        return q.exec(QStringLiteral("update DriveInfo set KH_name = '澄岚美容美发店'")) || fail(q.lastError().text());
    }

    // What sales() and feedback() need from a product: its name, price and preferential price in
    // whole units.
    struct Product
    {
        QString name;
        int price;
        int preferential;
    };

    Db::Connection m_db;
    Size m_size;
    QRandomGenerator m_rng;
    QString *m_error = nullptr;
    QList<Product> m_products;
    // The member type index of each member, stored at the member key minus one.
    QList<int> m_memberTypes;
};

QString fileName(const Size &size)
{
    // For the small size this gives shop-small-v2.db.
    return QStringLiteral("shop-%1-v%2.db").arg(size.name).arg(generatorVersion);
}

} // namespace

Size full()
{
    return {QStringLiteral("full"), 100000, 300000, 1000000, 100000, 50000, 60000, 20000, 20000, 500};
}

Size tenfold()
{
    // Ten times full's counts, except the ninth value, which stays 500; it also gives a tenth
    // value, which full and small leave to Size's default.
    return {QStringLiteral("tenfold"), 1000000, 3000000, 10000000, 1000000, 500000, 600000, 200000, 200000, 500, 50};
}

Size small()
{
    return {QStringLiteral("small"), 2000, 6000, 20000, 2000, 1000, 1200, 400, 400, 100};
}

const QList<Operator> &operators()
{
    // One operator has scope 1, two have scope 2 and two have scope 3. owner() indexes this list
    // from 0 to 4, and operatorWithScope takes the first match.
    static const QList<Operator> list = {
        {QStringLiteral("张丽"), 1}, {QStringLiteral("王芳"), 2}, {QStringLiteral("李娜"), 3},
        {QStringLiteral("刘洋"), 3}, {QStringLiteral("陈静"), 2},
    };
    return list;
}

QString rightsOf(const Operator &op)
{
    // per is 1 only for scope 1, and every flag that Rights knows is then switched on, so scope
    // alone sets the operators apart: scope 2 gives per=0;Uright=2; followed by key=1; for each
    // flag.
    QString rights = QStringLiteral("per=%1;Uright=%2;").arg(op.scope == 1 ? 1 : 0).arg(op.scope);
    for (const QString &key : Rights::flagKeys())
        rights += key + QStringLiteral("=1;");
    return rights;
}

const Operator &operatorWithScope(int scope)
{
    for (const Operator &op : operators()) {
        if (op.scope == scope)
            return op;
    }
    // A scope that no operator has falls back to the first operator.
    return operators().first();
}

void logIn(int scope)
{
    const Operator &op = operatorWithScope(scope);
    // Sets the program's global state as a login would, so the code under test sees this
    // operator's name and rights.
    appState().UserRights = rightsOf(op);
    appState().OperatorName = op.name;
}

QDate firstDay()
{
    // With no size given, the range is full()'s.
    return firstDay(full());
}

QDate lastDay()
{
    return QDate(2026, 5, 31);
}

QDate firstDay(const Size &size)
{
    // Covers `years` whole years ending on lastDay: go back that many years, then one day forward,
    // so one year spans 365 or 366 days inclusive.
    return lastDay().addYears(-size.years).addDays(1);
}

QString ensure(const QString &folder, const Size &size, QString *error)
{
    const QString path = QDir(folder).filePath(fileName(size));
    // An existing file is used as it is; only a completed generation is ever renamed to this name.
    if (QFileInfo::exists(path))
        return path;
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("cannot make %1").arg(folder);
        return {};
    }
    // Made under another name and renamed when complete, so that a generation
    // cut short is never taken for a shop.
    const QString part = path + QStringLiteral(".part");
    // Removes a .part file left by a generation that was cut short.
    QFile::remove(part);
    std::fprintf(stderr, "generating the %s shop into %s ...\n", qPrintable(size.name), qPrintable(path));
    bool ok = false;
    {
        // The rows go into tables without their indexes, which are made once
        // the rows are in: each built from its sorted keys rather than every
        // row's key put in its place one at a time, minutes rather than half
        // an hour for the tenfold shop.
        QList<TableDef> bare = Schema::mainTables();
        for (TableDef &table : bare)
            table.indexes.clear();
        Db::Connection db = Db::open(part, bare, Db::Create::IfMissing, error);
        // Schema::ensure, given the full table definitions, then adds the indexes that were left
        // out.
        ok = db.isValid() && Writer(db, size).run(error) && Schema::ensure(db, Schema::mainTables(), error);
    }
    // Every connection, including the one to the part file, is closed before the rename.
    Db::closeAll();
    if (!ok || !QFile::rename(part, path)) {
        QFile::remove(part);
        // A reason set by an earlier step is kept; only a failed rename, or a step that gave no
        // reason, gets this general message.
        if (error->isEmpty())
            *error = QStringLiteral("cannot write %1").arg(path);
        return {};
    }
    return path;
}

} // namespace Shop
