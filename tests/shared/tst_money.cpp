/*
 * Tests Money, an amount held as whole units of one ten-thousandth of a yuan: 0.0001 parses to 1
 * unit and 12.5 to 125000. Each `_data` slot fills a table of rows that QTest feeds, one row at a
 * time, to the slot of the same name. The checks cover half-to-even rounding when text is parsed
 * and when amounts are rounded to yuan or cents, multiplication by a factor or an exact ratio, and
 * saturation at maxUnits. A reference function computes the units a double should give, and
 * fromDouble is checked against it.
 */
#include "shared/data/values/money.h"

#include <QLocale>
#include <QTest>

class TestMoney : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before every other slot, so all parsing and printing below happens under this
    // locale, including the grouped row's comma.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China)); }

    void rounding_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("yuan");
        QTest::addColumn<QString>("cents");
        QTest::newRow("half to even, down") << "12.5" << "12" << "12.5";
        QTest::newRow("half to even, up") << "13.5" << "14" << "13.5";
        // 0.125 is 12.5 cents, an exact half, so it goes to the even 12; 0.135 is 13.5 cents and
        // goes up to 14.
        QTest::newRow("cent half down") << "0.125" << "0" << "0.12";
        QTest::newRow("cent half up") << "0.135" << "0" << "0.14";
        QTest::newRow("above the half") << "0.1251" << "0" << "0.13";
        QTest::newRow("negative half") << "-2.5" << "-2" << "-2.5";
        QTest::newRow("negative cents") << "-0.125" << "-0" << "-0.12";
        QTest::newRow("grouped") << "1,234.565" << "1235" << "1234.56";
        // Four decimals fit in units exactly; to cents, 2550.05 rounds down to 2550, printed
        // without trailing zeros.
        QTest::newRow("four places kept") << "25.5005" << "26" << "25.5";
        // 0.00005 is half a unit, so parsing rounds it to the even 0; 0.00015 becomes 2 units,
        // which is still 0 cents.
        QTest::newRow("beyond four places, half even") << "0.00005" << "0" << "0";
        QTest::newRow("beyond four places, up") << "0.00015" << "0" << "0";
        QTest::newRow("whole") << "3" << "3" << "3";
    }
    void rounding()
    {
        QFETCH(QString, amount);
        QFETCH(QString, yuan);
        QFETCH(QString, cents);
        const auto m = Money::fromText(amount);
        QVERIFY(m);
        // The row writes -0 to mark a negative amount whose yuan round to zero, while toString
        // prints it as plain 0.
        QCOMPARE(m->roundedToYuan().toString(), yuan == QLatin1String("-0") ? QStringLiteral("0") : yuan);
        QCOMPARE(m->roundedToCents().toString(), cents);
    }

    void exactUnits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("units"); // -1: not an amount
        QTest::newRow("ten-thousandths") << "0.0001" << qint64(1);
        QTest::newRow("a half ten-thousandth to even") << "0.00005" << qint64(0);
        QTest::newRow("three halves to even") << "0.00015" << qint64(2);
        QTest::newRow("blanks") << " 12.5 " << qint64(125000);
        QTest::newRow("letters") << "12元" << qint64(-1);
        QTest::newRow("empty") << "" << qint64(-1);
        QTest::newRow("beyond the range") << "1e20" << qint64(-1);
        // 10^14 yuan at 10^4 units each is 10^18 units, which this row expects to equal maxUnits.
        QTest::newRow("at the range") << "100000000000000" << Money::maxUnits;
    }
    void exactUnits()
    {
        QFETCH(QString, text);
        QFETCH(qint64, units);
        const auto m = Money::fromText(text);
        // Rows with -1 must be refused, so a parsed value must exist exactly when units is
        // non-negative.
        QCOMPARE(m.has_value(), units >= 0);
        if (m)
            QCOMPARE(m->units(), units);
    }

    void sumsDoNotDrift()
    {
        // Ten times 0.1 is 1 exactly; as doubles it is 0.9999999999999999.
        Money sum;
        for (int i = 0; i < 10; ++i)
            sum += *Money::fromText(QStringLiteral("0.1"));
        // Each 0.1 is exactly 1000 units, so ten of them make 10000, which is one yuan.
        QCOMPARE(sum, Money::yuan(1));
        QCOMPARE(sum.toString(), QStringLiteral("1"));
    }

    void timesRoundsHalfEven()
    {
        // 0.333 a piece, three pieces; 12 at 85 per cent.
        QCOMPARE(Money::fromText(QStringLiteral("0.333"))->times(3).toString(), QStringLiteral("0.999"));
        QCOMPARE(Money::yuan(12).times(0.85).toString(), QStringLiteral("10.2"));
        // 5 × 0.5 is 2.5 units, which goes to the even 2; 7 × 0.5 is 3.5 units, which goes to 4.
        QCOMPARE(Money::fromUnits(5).times(0.5).units(), qint64(2)); // 2.5 units to even
        QCOMPARE(Money::fromUnits(7).times(0.5).units(), qint64(4)); // 3.5 units to even
    }

    // An exact ratio keeps an exact half a half, where a factor in a double
    // (0.01) lands a hair beside it.
    void timesRatioIsExact_data()
    {
        QTest::addColumn<qint64>("units");
        QTest::addColumn<qint64>("numerator");
        QTest::addColumn<qint64>("denominator");
        QTest::addColumn<qint64>("expected");
        // 949050 / 100 is 9490.5, which rounds to even 9490; the next row gives 9491.5, which
        // rounds to 9492.
        QTest::newRow("94.905 yuan / 100: a half, to even below") << qint64(949050) << qint64(1) << qint64(100) << qint64(9490);
        QTest::newRow("a half to even above") << qint64(949150) << qint64(1) << qint64(100) << qint64(9492);
        QTest::newRow("below zero, to even") << qint64(-949050) << qint64(1) << qint64(100) << qint64(-9490);
        QTest::newRow("a negative denominator") << qint64(949050) << qint64(-1) << qint64(-100) << qint64(9490);
        QTest::newRow("0.333 x 3 as currency") << qint64(3330) << qint64(30000) << qint64(10000) << qint64(9990);
        // A zero denominator yields zero units rather than a failure.
        QTest::newRow("by nothing") << qint64(12345) << qint64(1) << qint64(0) << qint64(0);
        QTest::newRow("saturates") << Money::maxUnits << qint64(3) << qint64(1) << Money::maxUnits;
    }
    void timesRatioIsExact()
    {
        QFETCH(qint64, units);
        QFETCH(qint64, numerator);
        QFETCH(qint64, denominator);
        QTEST(Money::fromUnits(units).timesRatio(numerator, denominator).units(), "expected");
    }

    void arithmeticSaturatesInsteadOfOverflowing()
    {
        const Money top = Money::fromUnits(Money::maxUnits);
        QCOMPARE((top + top).units(), Money::maxUnits);
        QCOMPARE((-top - top).units(), -Money::maxUnits);
        // A huge factor saturates the result; infinity and NaN give no value at all.
        QCOMPARE(top.times(1e300).units(), Money::maxUnits);
        QVERIFY(!Money::fromDouble(std::numeric_limits<double>::infinity()));
        QVERIFY(!Money::fromDouble(std::nan("")));
    }

    // The amount of a double is its 15-digit decimal text rounded half to
    // even to four decimals, whichever way it is worked out.
    static qint64 unitsOfDecimalText(double value)
    {
        // Scientific form with 14 decimals carries 15 significant digits, such as
        // 2.67500000000000e+00.
        const QString text = QString::number(value, 'e', 14);
        const bool negative = text.startsWith(QLatin1Char('-'));
        const qsizetype e = text.indexOf(QLatin1Char('e'));
        const qint64 digits = text.mid(negative ? 1 : 0, e - (negative ? 1 : 0)).remove(QLatin1Char('.')).toLongLong();
        // Turns the exponent into a power of ten for ten-thousandths: for 2.675, 0 - 14 + 4 = -10,
        // so 267500000000000 / 10^10 = 26750 units.
        const int shift = text.mid(e + 1).toInt() - 14 + 4;
        qint64 units = digits;
        if (shift >= 0) {
            for (int i = 0; i < shift; ++i)
                units *= 10;
        } else {
            qint64 divisor = 1;
            for (int i = 0; i < -shift && i < 19; ++i)
                divisor *= 10;
            // Past 18 places, all 15 digits lie below half a unit, so the result is 0 with no
            // rounding.
            units = -shift > 18 ? 0 : digits / divisor;
            const qint64 rest = -shift > 18 ? digits : digits % divisor;
            // For 0.00005, digits 5×10^14 and divisor 10^15 leave rest exactly half and units 0,
            // which is even, so it stays 0.
            if (-shift <= 18 && (2 * rest > divisor || (2 * rest == divisor && units % 2 != 0)))
                ++units;
        }
        return negative ? -units : units;
    }
    void fromDoubleIsItsDecimalText()
    {
        QList<double> values = {0.1, 0.125, 2.675, -2.675, 0.00005, 0.00015, 1e-9, 12345678901.2345, 99999999999.99995,
                                123456789012.5, 0.30000000000000004, 1.0 / 3, -7.0 / 9, 25.5005, 1e14, -0.0};
        for (int i = 0; i < 20000; ++i) {
            // Adds 80000 generated values, many of which have long binary expansions.
            values << i / 10000.0 << i * 0.37 << -i / 7.0 << i * 1.05 * 0.9;
        }
        for (double v : values) {
            const auto m = Money::fromDouble(v);
            QVERIFY2(m, qPrintable(QString::number(v, 'g', 17)));
            QCOMPARE(m->units(), unitsOfDecimalText(v));
        }
    }

    void plainText()
    {
        QCOMPARE(Money().toString(), QStringLiteral("0"));
        // -2500 units print as -0.25, and 10 units as 0.001.
        QCOMPARE(Money::fromUnits(-2500).toString(), QStringLiteral("-0.25"));
        QCOMPARE(Money::fromUnits(123450000).toString(), QStringLiteral("12345"));
        QCOMPARE(Money::fromUnits(10).toString(), QStringLiteral("0.001"));
        QCOMPARE(Money::fromUnits(125000).toDouble(), 12.5);
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestMoney)
#include "tst_money.moc"
