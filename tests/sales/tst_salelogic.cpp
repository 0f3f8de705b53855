// The computations of a consumption, each against a table of cases: the
// totals, the amount of a saved line, the points a sale earns, the display
// width of receipt texts and the proposed consumption number.

#include "mainschema.h"
#include "sales/pointsrules.h"
#include "sales/salecharge.h"
#include "sales/salerecord.h"
#include "sales/salesnumber.h"
#include "sales/saletotals.h"
#include "sales/textwidth.h"

#include <QLocale>
#include <QTest>

using Lines = QList<SaleLine>;
// Registering the list type with the meta-type system is what lets totals_data use a whole list of
// lines as one column and totals fetch it back with QFETCH.
Q_DECLARE_METATYPE(Lines)

namespace {

// A line as the picker fills it: price, preferential price, points, quantity.
SaleLine line(const QString &price, const QString &yfprice, const QString &points, const QString &num)
{
    // The braces take the fields in the struct's order, quantity before points, so the arguments
    // are swapped relative to this function's parameter order; the second field is left empty and
    // the product name is fixed, which makes every line built here a picked, non-blank line.
    return {QStringLiteral("商品"), QString(), price, yfprice, num, points};
}

// A default-built line has no product and no quantity, so it is the blank line that ends the
// counted lines; rows append it to stand for the empty row below the picked ones.
const SaleLine emptyLine{};

} // namespace

// Each pair of slots is a QTest data-driven test: the _data slot adds named columns and rows, and
// the slot of the same name runs once per row, fetching the columns by name.
class TestSaleLogic : public QObject
{
    Q_OBJECT
private slots:
    // QTest runs initTestCase once before any other slot, so the default locale and the installed
    // schema are in place for every row that follows.
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
        // The line reads the boxes by the columns the save keeps them in.
        MainSchema::install();
    }

    // Every expected total is compared as text, so these rows fix both the value and how it is
    // written, for example "25.5" and not "25.50".
    void totals_data()
    {
        QTest::addColumn<Lines>("lines");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("points");
        QTest::addColumn<QString>("market");
        QTest::addColumn<QString>("preferential");
        QTest::addColumn<QString>("discounted"); // "<keep>": Text1 keeps its text

        // A lone blank line counts nothing, and each total is written as "0".
        QTest::newRow("nothing picked") << Lines{emptyLine} << "85" << "0" << "0" << "0" << "0";
        // Traced: points 5×3=15, market 12×3=36, preferential 10×3=30, and the discounted total
        // 30×85/100=25.5.
        QTest::newRow("one line at 85 %") << Lines{line("12", "10", "5", "3"), emptyLine} << "85" << "15" << "36" << "30"
                                          << "25.5";
        // With no rate given, the discounted total repeats the preferential total of 30 unchanged.
        QTest::newRow("no member shown") << Lines{line("12", "10", "5", "3"), emptyLine} << "" << "15" << "36" << "30"
                                         << "30";
        // A rate of only blanks is treated like an empty rate after trimming, so no discount
        // applies.
        QTest::newRow("discount blank after trimming") << Lines{line("12", "10", "5", "3")} << "  " << "15" << "36"
                                                       << "30" << "30";
        // 0.125 lies exactly halfway between cents, and the rows expect it to go to the even
        // neighbour 0.12, not up to 0.13.
        QTest::newRow("a half cent goes to even") << Lines{line("0.125", "0.125", "0", "1")} << "100" << "0" << "0.12"
                                                  << "0.12" << "0.12";
        // Without a rate, market and preferential are still rounded to 0.12, but the discounted
        // total keeps the raw 0.125.
        QTest::newRow("without a member unrounded") << Lines{line("0.125", "0.125", "0", "1")} << "" << "0" << "0.12"
                                                    << "0.12" << "0.125";
        // Halfway 0.135 goes up to 0.14 because 4 is the even cent, the opposite direction from
        // the 0.125 row.
        QTest::newRow("three halves to even") << Lines{line("0.135", "0.135", "0", "1")} << "100" << "0" << "0.14"
                                              << "0.14" << "0.14";
        // 9.99×95/100=9.4905, which rounds to the cent 9.49.
        QTest::newRow("95 % to cents") << Lines{line("9.99", "9.99", "1", "1")} << "95" << "1" << "9.99" << "9.99"
                                       << "9.49";
        // An empty unit price adds 0 to the market total only; preferential 10×2=20 and points
        // 2×2=4 still count.
        QTest::newRow("empty unit price still counts the rest")
            << Lines{line("", "10", "2", "2"), emptyLine} << "100" << "4" << "0" << "20" << "20";
        // A zero quantity adds nothing but does not end the lines: market 10+5×2=20, preferential
        // 10+4×2=18, points 1+1×2=3.
        QTest::newRow("zero in the middle, later lines count")
            << Lines{line("10", "10", "1", "1"), line("99", "99", "9", "0"), line("5", "4", "1", "2"), emptyLine} << "100"
            << "3" << "20" << "18" << "18";
        // A picked line whose quantity is no number adds nothing, and the
        // lines after it count: the save refuses it, naming the line.
        QTest::newRow("an empty quantity adds nothing")
            << Lines{line("10", "10", "1", "1"), line("99", "99", "9", ""), line("5", "4", "1", "2")} << "100" << "3"
            << "20" << "18" << "18";
        // Letters in the quantity give the same totals as the empty quantity above, so the third
        // line still counts.
        QTest::newRow("letters in a quantity add nothing")
            << Lines{line("10", "10", "1", "1"), line("99", "99", "9", "a"), line("5", "4", "1", "2")} << "100" << "3"
            << "20" << "18" << "18";
        // "1,000" is not read as a thousand, not even under the Chinese default locale, so only
        // the second line counts: 5×2=10, 4×2=8, points 2.
        QTest::newRow("a grouped quantity adds nothing")
            << Lines{line("10", "10", "1", "1,000"), line("5", "4", "1", "2"), emptyLine} << "100" << "2" << "10" << "8"
            << "8";
        // A full-width digit two is read as 2: 10×2=20 and points 1×2=2.
        QTest::newRow("a full-width quantity adds its number")
            << Lines{line("10", "10", "1", "\uFF12"), emptyLine} << "100" << "2" << "20" << "20" << "20";
        // The blank second line ends the lines, so the third line's 5, 4 and 1 are never added.
        QTest::newRow("the first blank line ends them")
            << Lines{line("10", "10", "1", "1"), emptyLine, line("5", "4", "1", "2")} << "100" << "1" << "10" << "10"
            << "10";
        // The first line still has a product, so it is not blank; it adds nothing and the second
        // line's totals follow.
        QTest::newRow("empty first quantity does not end it")
            << Lines{line("10", "10", "1", ""), line("5", "4", "1", "2"), emptyLine} << "100" << "2" << "10" << "8" << "8";
        // When the rate is not a number, the discounted total is left absent, while points, market
        // and preferential are still computed.
        QTest::newRow("discount not a number keeps Text1") << Lines{line("12", "10", "5", "3")} << "八五" << "15" << "36"
                                                           << "30" << "<keep>";
        // A negative quantity turns every total negative: 5×-1, 12×-1, 10×-1.
        QTest::newRow("negative quantity") << Lines{line("12", "10", "5", "-1"), emptyLine} << "100" << "-5" << "-12"
                                           << "-10" << "-10";
        // Points are not rounded to whole numbers: 0.1×3 is kept as 0.3.
        QTest::newRow("fractional points are kept") << Lines{line("1", "1", "0.1", "3"), emptyLine} << "100" << "0.3"
                                                    << "3" << "3" << "3";
        // Past what the boxes' columns keep: the words of the refusal, never
        // a number capped somewhere or dropped.
        QTest::newRow("a quantity of 10^20") << Lines{line("12", "10", "5", "100000000000000000000"), emptyLine} << "85" << "超出范围"
                                            << "超出范围" << "超出范围" << "超出范围";
        // The points stay "0" because they are in range, while the three amounts each get the
        // refusal text on their own.
        QTest::newRow("1 at 10^16") << Lines{line("10000000000000000", "10000000000000000", "0", "1"), emptyLine} << "85" << "0" << "超出范围"
                                   << "超出范围" << "超出范围";
        // 10^12 is already refused even without a rate, while the next row's 99999999999.99 is
        // kept, so the limit falls between those two values.
        QTest::newRow("a total past, without a member") << Lines{line("1000000000000", "1000000000000", "0", "1"), emptyLine} << "" << "0"
                                                        << "超出范围" << "超出范围" << "超出范围";
        // The largest value these rows show as accepted, written out in full with its cents and no
        // exponent.
        QTest::newRow("in range to the last cent") << Lines{line("99999999999.99", "99999999999.99", "0", "1"), emptyLine}
                                                   << "100" << "0" << "99999999999.99" << "99999999999.99"
                                                   << "99999999999.99";
        // The rate text "1e13" is read as a number; 10×1e13/100 passes the limit, so only the
        // discounted total is refused.
        QTest::newRow("a discount rate that takes it past") << Lines{line("10", "10", "0", "1"), emptyLine} << "1e13" << "0"
                                                            << "10" << "10" << "超出范围";
        // The lines are summed first and the sum is rounded once: 0.005+0.005=0.01. Rounding each
        // line half to even would give 0.00 each and a total of 0.
        QTest::newRow("sum rounded once, not per line")
            << Lines{line("0.005", "0.005", "0", "1"), line("0.005", "0.005", "0", "1"), emptyLine} << "" << "0" << "0.01"
            << "0.01" << "0.01";
    }
    void totals()
    {
        QFETCH(Lines, lines);
        QFETCH(QString, rate);
        QFETCH(QString, points);
        QFETCH(QString, market);
        QFETCH(QString, preferential);
        QFETCH(QString, discounted);
        const SaleTotals t = SaleTotalsOf::compute(lines, rate);
        QCOMPARE(t.points, points);
        QCOMPARE(t.market, market);
        QCOMPARE(t.preferential, preferential);
        if (discounted == QLatin1String("<keep>"))
            QVERIFY(!t.discounted);
        else
            QCOMPARE(t.discounted.value_or(QStringLiteral("<none>")), discounted);
    }

    // The lines end at the first blank one (no product, no quantity); a
    // picked line counts whatever its quantity holds, and so does one typed
    // on the blank line below. A line as loaded is never blank.
    void countedLines_data()
    {
        // A line is blank only when both its product and its quantity are empty after trimming, as
        // the rows below show.
        QTest::addColumn<QStringList>("products");
        QTest::addColumn<QStringList>("quantities");
        QTest::addColumn<int>("loaded"); // the first lines as a stored consumption held them
        QTest::addColumn<QList<int>>("counted");
        // The two picked lines count, and the trailing blank line stops the count, giving indices
        // 0 and 1.
        QTest::newRow("picked lines and the blank last") << QStringList{"咖啡", "茶", ""} << QStringList{"2", "1", ""} << 0
                                                         << QList<int>{0, 1};
        QTest::newRow("zero keeps going") << QStringList{"咖啡", "茶", "咖啡", ""} << QStringList{"2", "0", "3", ""} << 0
                                          << QList<int>{0, 1, 2};
        // A quantity of a single blank still counts, because the line has a product.
        QTest::newRow("a picked line without a quantity counts") << QStringList{"咖啡", "茶", ""}
                                                                 << QStringList{" ", "3", ""} << 0 << QList<int>{0, 1};
        QTest::newRow("a letter counts") << QStringList{"咖啡", "茶", "咖啡"} << QStringList{"2", "x", "3"} << 0
                                         << QList<int>{0, 1, 2};
        // With no product but a typed quantity, the line is not blank, so it counts.
        QTest::newRow("a quantity on the blank line counts") << QStringList{"咖啡", ""} << QStringList{"2", "3"} << 0
                                                             << QList<int>{0, 1};
        // No product and a quantity of only a blank make the first line blank, so no index is
        // returned.
        QTest::newRow("a blank first line: none") << QStringList{""} << QStringList{" "} << 0 << QList<int>{};
        QTest::newRow("the first blank line ends them") << QStringList{"咖啡", "", "茶"} << QStringList{"1", "", "2"} << 0
                                                        << QList<int>{0};
        // The first three lines are passed as loaded, so the blank line at index 1 does not stop
        // the count; the blank line at index 3 lies outside them and ends it.
        QTest::newRow("a blank line as loaded goes on") << QStringList{"咖啡", "", "茶", ""}
                                                        << QStringList{"1", "", "2", ""} << 3 << QList<int>{0, 1, 2};
    }
    // Prices and points are fixed at "1" because counted decides on products and quantities alone.
    void countedLines()
    {
        QFETCH(QStringList, products);
        QFETCH(QStringList, quantities);
        QFETCH(int, loaded);
        QFETCH(QList<int>, counted);
        Lines lines;
        for (int i = 0; i < products.size(); ++i)
            lines.append({products.at(i), QString(), QStringLiteral("1"), QStringLiteral("1"), quantities.at(i), QStringLiteral("1")});
        // lines.mid(0, loaded) passes the first loaded lines as the stored consumption; counted
        // returns the indices of the counted lines.
        QCOMPARE(SaleLines::counted(lines, lines.mid(0, loaded)), counted);
    }

    void lineAmount_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("yfprice");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("amount"); // "<none>": no amount
        // Traced: 1.5×85=127.5 rounds half to even to 128, then 128×10/100=12.8.
        QTest::newRow("1.5 x 85 = 127.5 becomes 128") << "1.5" << "10" << "85" << "12.8";
        QTest::newRow("2 at 9.9, no discount") << "2" << "9.9" << "100" << "19.8";
        QTest::newRow("3 at 10 with 85") << "3" << "10" << "85" << "25.5";
        // 1×84.5=84.5 rounds to the even 84, then 84×10/100=8.4.
        QTest::newRow("rate 84.5 becomes 84") << "1" << "10" << "84.5" << "8.4";
        // 1×100=100 gives 100×0.125/100=0.125, which rounds to 0.12.
        QTest::newRow("a half cent to even") << "1" << "0.125" << "100" << "0.12";
        QTest::newRow("negative quantity") << "-1" << "10" << "100" << "-10";
        QTest::newRow("no discount shown") << "1" << "10" << "" << "<none>";
        QTest::newRow("price not a number") << "1" << "abc" << "100" << "<none>";
        // 30000000×100=3,000,000,000 is more than a 32-bit signed int holds, so no amount is
        // given.
        QTest::newRow("beyond 32 bits") << "30000000" << "1" << "100" << "<none>";
    }
    void lineAmount()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, yfprice);
        QFETCH(QString, rate);
        QFETCH(QString, amount);
        const auto a = SaleRecord::lineAmount(quantity, yfprice, rate);
        QCOMPARE(a ? a->toString() : QStringLiteral("<none>"), amount);
    }

    void memberBooking_data()
    {
        QTest::addColumn<QString>("discounted");
        QTest::addColumn<QString>("uses");
        QTest::addColumn<QString>("pointsUsed");
        QTest::addColumn<QString>("occasion");
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<int>("amount"); // -999: none
        QTest::addColumn<int>("earned");
        QTest::addColumn<int>("used");
        const QString sale = PointsRules::onConsumption();
        const QString recharge = PointsRules::onRecharge();
        // The charge is the discounted total rounded half to even (12.5 to 12, 13.5 to 14).
        QTest::newRow("12.5 charges 12") << "12.5" << "0" << "" << sale << true << "10" << 12 << 1 << 0;
        QTest::newRow("13.5 charges 14") << "13.5" << "0" << "" << sale << true << "10" << 14 << 1 << 0;
        // Per these rows, points earned are the charged whole amount divided by the unit, rounded
        // down: 20/10=2, 96/10 gives 9, and -15/10 gives -2.
        QTest::newRow("19.6 earns 2") << "19.6" << "0" << "" << sale << true << "10" << 20 << 2 << 0;
        QTest::newRow("9.4 earns none") << "9.4" << "0" << "" << sale << true << "10" << 9 << 0 << 0;
        QTest::newRow("-15 takes 2") << "-15" << "0" << "" << sale << true << "10" << -15 << -2 << 0;
        QTest::newRow("95.5 earns 9") << "95.5" << "0" << "" << sale << true << "10" << 96 << 9 << 0;
        QTest::newRow("94.5 earns 9") << "94.5" << "0" << "" << sale << true << "10" << 94 << 9 << 0;
        // Points are earned on the rounded charge, 10, not on 9.99 itself, which would earn none.
        QTest::newRow("9.99 earns 1") << "9.99" << "0" << "" << sale << true << "10" << 10 << 1 << 0;
        // A unit below one multiplies the points: 3/0.1=30.
        QTest::newRow("a unit of 0.1") << "3" << "0" << "" << sale << true << "0.1" << 3 << 30 << 0;
        // Rules set for recharges earn nothing on a sale, yet the 5 points used are still booked.
        QTest::newRow("rules for recharges") << "100" << "0" << "5" << recharge << true << "10" << 100 << 0 << 5;
        QTest::newRow("never") << "100" << "0" << "" << PointsRules::never() << true << "10" << 100 << 0 << 0;
        QTest::newRow("switched off") << "100" << "0" << "" << sale << false << "10" << 100 << 0 << 0;
        // The occasion is compared exactly: a trailing blank makes it match no rule.
        QTest::newRow("a trailing blank earns nothing") << "100" << "0" << "" << sale + " " << true << "10" << 100 << 0 << 0;
        // A zero unit earns nothing rather than dividing by zero.
        QTest::newRow("unit 0") << "100" << "0" << "" << sale << true << "0" << 100 << 0 << 0;
        QTest::newRow("unit a letter") << "100" << "0" << "" << sale << true << "x" << 100 << 0 << 0;
        // Points used are rounded half to even too: 12.5 to 12.
        QTest::newRow("12.5 points used take 12") << "0" << "0" << "12.5" << sale << true << "10" << 0 << 0 << 12;
        // Negative points used are booked as 0.
        QTest::newRow("negative points used take none") << "0" << "0" << "-3" << sale << true << "10" << 0 << 0 << 0;
        // When the amount is not a number, no amount is booked and no points are earned; the uses
        // value has no effect on that.
        QTest::newRow("amount not a number") << "abc" << "2" << "" << sale << true << "10" << -999 << 0 << 0;
    }
    void memberBooking()
    {
        QFETCH(QString, discounted);
        QFETCH(QString, uses);
        QFETCH(QString, pointsUsed);
        QFETCH(QString, occasion);
        QFETCH(bool, on);
        QFETCH(QString, unit);
        QFETCH(int, amount);
        QFETCH(int, earned);
        QFETCH(int, used);
        // Only the three fields the booking reads are filled; the rest keep their defaults.
        SaleEntry entry;
        entry.discountedTotal = discounted;
        entry.usesConsumed = uses;
        entry.pointsUsed = pointsUsed;
        PointsRules rules;
        rules.on = on;
        rules.yuanPerPoint = unit;
        rules.occasion = occasion;
        const SaleRecord::MemberBooking b = SaleRecord::memberBooking(entry, rules);
        // -999 marks the absent amount, matching the column's comment.
        QCOMPARE(b.amount.value_or(-999), amount);
        QCOMPARE(b.pointsEarned, qint64(earned));
        QCOMPARE(b.pointsUsed, used);
    }

    // What the window says before the save, as the save books it: the card
    // charged in whole yuan, the points used in whole points, halves to the
    // even neighbour.
    void charge_data()
    {
        QTest::addColumn<QString>("discounted");
        QTest::addColumn<QString>("uses");
        QTest::addColumn<QString>("pointsUsed");
        QTest::addColumn<QString>("cardKind");
        QTest::addColumn<QString>("said");
        // Card kinds are compared against these returned texts, so any other text counts as
        // another kind of card.
        const QString stored = SaleCharge::storedValueCard();
        const QString count = SaleCharge::countCard();
        // 25.5 goes to the even 26, while 24.5 in the next row goes to the even 24.
        QTest::newRow("25.5 takes 26") << "25.5" << "0" << "" << stored << "本次扣卡 26 元";
        QTest::newRow("24.5 takes 24") << "24.5" << "0" << "" << stored << "本次扣卡 24 元";
        QTest::newRow("a whole amount") << "25" << "0" << "" << stored << "本次扣卡 25 元";
        QTest::newRow("cents") << "9.49" << "0" << "" << stored << "本次扣卡 9 元";
        // Full-width digits are read like ASCII ones before rounding.
        QTest::newRow("full-width") << "２５.５" << "0" << "" << stored << "本次扣卡 26 元";
        // The points follow the card charge after a full-width comma.
        QTest::newRow("with points") << "25.5" << "0" << "15" << stored << "本次扣卡 26 元，扣积分 15";
        QTest::newRow("points 12.5 take 12") << "25.5" << "0" << "12.5" << stored << "本次扣卡 26 元，扣积分 12";
        QTest::newRow("points 2.5 take 2") << "3.4" << "0" << "2.5" << stored << "本次扣卡 3 元，扣积分 2";
        QTest::newRow("points 1.5 take 2") << "7.65" << "0" << "1.5" << stored << "本次扣卡 8 元，扣积分 2";
        // 0.5 points round to 0, so the points part is left out.
        QTest::newRow("points 0.5 take none") << "10" << "0" << "0.5" << stored << "本次扣卡 10 元";
        // A charge that rounds to 0 with no points says nothing at all.
        QTest::newRow("0.4 takes nothing") << "0.4" << "0" << "" << stored << "";
        QTest::newRow("a refund") << "-15" << "0" << "" << stored << "本次扣卡 -15 元";
        // A count card states its uses instead of an amount in yuan.
        QTest::newRow("a count card: its uses") << "25.5" << "2" << "" << count << "本次扣卡 2 次";
        QTest::newRow("a count card, no use") << "25.5" << "0" << "" << count << "";
        QTest::newRow("a count card with points") << "25.5" << "1" << "3" << count << "本次扣卡 1 次，扣积分 3";
        // Any other card kind charges nothing from the card, so only the points are said, with
        // their own wording.
        QTest::newRow("another card: the points alone") << "25.5" << "0" << "2.5" << "会员卡" << "本次扣积分 2";
        QTest::newRow("another card, no points: nothing") << "25.5" << "0" << "0" << "会员卡" << "";
        // The leading blank means the kind does not match the stored-value text, so it is treated
        // as another card, and with no points nothing is said.
        QTest::newRow("a kind in other letters is another") << "25.5" << "0" << "" << " 储值卡" << "";
        // A box the save refuses promises nothing, the points included.
        QTest::newRow("an amount no number: nothing") << "abc" << "0" << "3" << stored << "";
        // Five decimal places are refused, so nothing is promised.
        QTest::newRow("an amount of five decimals: nothing") << "12.34567" << "0" << "" << stored << "";
        // Uses must be whole; 2.5 refuses the whole text, the points included.
        QTest::newRow("2.5 uses: nothing") << "25.5" << "2.5" << "3" << count << "";
        // 2147483648 is one more than the largest 32-bit signed int.
        QTest::newRow("points past 32 bits: nothing") << "25.5" << "0" << "2147483648" << stored << "";
        QTest::newRow("an emptied amount: nothing") << "" << "0" << "3" << count << "";
        // The largest charge the save takes is said whole.
        QTest::newRow("the largest charge") << "2147483647.4" << "0" << "2147483647" << stored
                                            << "本次扣卡 2147483647 元，扣积分 2147483647";
    }
    // The same entry is checked first with the row's member and then with no member at all.
    void charge()
    {
        QFETCH(QString, discounted);
        QFETCH(QString, uses);
        QFETCH(QString, pointsUsed);
        QFETCH(QString, cardKind);
        QFETCH(QString, said);
        SaleEntry entry;
        entry.memberId = QStringLiteral("7");
        entry.discountedTotal = discounted;
        entry.usesConsumed = uses;
        entry.pointsUsed = pointsUsed;
        // The number and the other totals are fixed, so only the row's columns can change the
        // text.
        entry.number = QStringLiteral("XF260531-0005");
        entry.marketTotal = entry.preferentialTotal = QStringLiteral("30");
        QCOMPARE(SaleCharge::text(entry, cardKind), said);
        // No member chosen, nothing said: no key, and the 0 a dialog opens with.
        for (const char *none : {"", "0"}) {
            entry.memberId = QLatin1String(none);
            QCOMPARE(SaleCharge::text(entry, cardKind), QString());
        }
    }

    // With no rules row at all (nullopt), no points are earned, but the points used are still
    // booked.
    void noRulesRowEarnsNothing()
    {
        SaleEntry entry;
        entry.discountedTotal = QStringLiteral("100");
        entry.pointsUsed = QStringLiteral("3");
        const SaleRecord::MemberBooking b = SaleRecord::memberBooking(entry, std::nullopt);
        QCOMPARE(b.pointsEarned, qint64(0));
        QCOMPARE(b.pointsUsed, 3);
    }

    void rechargePointsFollowTheirOwnRule()
    {
        PointsRules rules;
        rules.yuanPerPoint = QStringLiteral("10");
        rules.occasion = PointsRules::onRecharge();
        // 250/10=25 points; 5/10 rounds down to 0; a consumption earns nothing under rules set for
        // recharges.
        QCOMPARE(rules.earned(PointsRules::Occasion::Recharge, 250), qint64(25));
        QCOMPARE(rules.earned(PointsRules::Occasion::Recharge, 5), qint64(0));
        QCOMPARE(rules.earned(PointsRules::Occasion::Consumption, 250), qint64(0));
    }

    void displayWidth_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        // Blanks at both ends are trimmed; Latin letters count 1 each and Chinese characters 2
        // each: 2+4=6.
        QTest::newRow("latin and chinese, blanks around") << "  ab中文 " << 6;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("blanks only") << "   " << 0;
        QTest::newRow("abc") << "abc" << 3;
        // Full-width punctuation counts 2 per character, like Chinese.
        QTest::newRow("full-width punctuation") << "，（）" << 6;
        QTest::newRow("four characters") << "精品咖啡" << 8;
        QTest::newRow("not in the code page") << "\u20a9" << 1; // won sign
        // A character outside the basic plane is two UTF-16 units, yet it counts as width 1.
        QTest::newRow("beyond the basic plane") << "\U0001F600" << 1;
    }
    void displayWidth()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        // The expected width is computed from the trimmed text.
        QCOMPARE(TextWidth::CheckStringLength(text), width);
    }

    void lineBreak_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shaped");
        // Thirteen characters, width 26, pass the width 22 that eleven Chinese characters fill, so
        // a break goes after the eleventh, leaving two characters.
        QTest::newRow("12 chinese: 11, break, 1") << "浙江省杭州市西湖区文三路一" << "浙江省杭州市西湖区文三\n路一";
        // The surrounding blanks are trimmed and eleven characters fit, so nothing breaks.
        QTest::newRow("11 chinese stay") << " 浙江省杭州市西湖区文三 " << "浙江省杭州市西湖区文三";
        // Twenty-three letters also break after the eleventh character; the twelve letters left
        // are not broken again.
        QTest::newRow("23 letters") << "abcdefghijklmnopqrstuvw" << "abcdefghijk\nlmnopqrstuvw";
        QTest::newRow("22 letters stay") << "abcdefghijklmnopqrstuv" << "abcdefghijklmnopqrstuv";
        // When the first eleven characters occur again, a break follows that occurrence as well,
        // which gives three lines.
        QTest::newRow("a repetition breaks too") << "abcdefghijkabcdefghijkX" << "abcdefghijk\nabcdefghijk\nX";
        // The repeat is matched by exact case, so the upper-case run gets no break.
        QTest::newRow("case counts") << "abcdefghijkABCDEFGHIJKX" << "abcdefghijk\nABCDEFGHIJKX";
    }
    void lineBreak()
    {
        QFETCH(QString, text);
        QFETCH(QString, shaped);
        QCOMPARE(TextWidth::changLine(text), shaped);
    }

    void consumptionNumber_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<qint64>("serial");
        QTest::addColumn<QString>("number");
        // The number is the prefix, the date as yyMMdd, a hyphen, then the serial padded with
        // zeros to four digits.
        QTest::newRow("example") << "XF" << qint64(7) << "XF240503-0007";
        QTest::newRow("9") << "XF" << qint64(9) << "XF240503-0009";
        QTest::newRow("10") << "XF" << qint64(10) << "XF240503-0010";
        QTest::newRow("1000") << "XF" << qint64(1000) << "XF240503-1000";
        // A serial longer than four digits is written in full, not cut.
        QTest::newRow("10000 in full") << "XF" << qint64(10000) << "XF240503-10000";
        QTest::newRow("no prefix") << "" << qint64(1) << "240503-0001";
    }
    void consumptionNumber()
    {
        QFETCH(QString, prefix);
        QFETCH(qint64, serial);
        QFETCH(QString, number);
        // The fixed date keeps the expected numbers independent of the day the test runs.
        QCOMPARE(SalesNumber::format(prefix, QDate(2024, 5, 3), serial), number);
    }
};

// Builds a main that creates a QCoreApplication without a GUI and runs every slot; the moc include
// supplies the Q_OBJECT code for a class declared in a .cpp file.
QTEST_GUILESS_MAIN(TestSaleLogic)
#include "tst_salelogic.moc"
