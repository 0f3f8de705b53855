/*
 * Checks the Convert helpers that turn doubles, typed text and dates into the forms the program
 * stores and shows. Each check is a QTest pair: the _data slot adds rows, and the test slot
 * fetches one row and compares. Results that can fail come back as optionals, so each row states
 * whether a value is expected and, only then, which one. The default locale is set to Chinese
 * (China) before any test runs. Tests that switch it put it back, because toNumber, toDate and
 * shortDate follow the default and later rows expect that form.
 */
#include "shared/data/values/conversions.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QTest>

#include <cmath>

class TestConversions : public QObject
{
    Q_OBJECT
private slots:
    // Every test runs under this default, which is why shortDateIsTheUsersForm expects year, month
    // and day joined by slashes, and why the long-form row of toDate can be built with QLocale().
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China)); }

    void roundToWhole_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("fits");
        QTest::addColumn<qint64>("expected");
        // Ties go to the even neighbour, not away from zero: 12.5 becomes 12, 13.5 becomes 14 and
        // -2.5 becomes -2.
        QTest::newRow("half down to even") << 12.5 << true << qint64(12);
        QTest::newRow("half up to even") << 13.5 << true << qint64(14);
        QTest::newRow("negative half") << -2.5 << true << qint64(-2);
        QTest::newRow("below half") << 2.49 << true << qint64(2);
        QTest::newRow("above half") << 2.51 << true << qint64(3);
        QTest::newRow("zero") << 0.0 << true << qint64(0);
        // Values outside the qint64 range, about ±9.22e18, give no value; expected is not compared
        // when fits is false.
        QTest::newRow("too large") << 1e19 << false << qint64(0);
        QTest::newRow("too small") << -1e19 << false << qint64(0);
        // NaN and infinity have no whole value either.
        QTest::newRow("not a number") << std::nan("") << false << qint64(0);
        QTest::newRow("infinite") << HUGE_VAL << false << qint64(0);
    }
    void roundToWhole()
    {
        QFETCH(double, value);
        QFETCH(bool, fits);
        QFETCH(qint64, expected);
        const auto r = Convert::roundToWhole(value);
        QCOMPARE(r.has_value(), fits);
        // *r is read only when a value is expected, since dereferencing an empty optional is
        // undefined.
        if (fits)
            QCOMPARE(*r, expected);
    }

    void narrowRanges_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("fits16");
        QTest::addColumn<bool>("fits32");
        // Each value is checked against both widths after rounding: 16-bit holds -32768..32767 and
        // 32-bit holds -2147483648..2147483647.
        QTest::newRow("16-bit top") << 32767.0 << true << true;
        // 32767.5 is a tie between 32767 and 32768, and rounding to even gives 32768, one past the
        // 16-bit top, so only the 32-bit conversion succeeds.
        QTest::newRow("rounds past 16-bit top") << 32767.5 << false << true;
        QTest::newRow("16-bit bottom") << -32768.0 << true << true;
        QTest::newRow("below 16-bit") << -32769.0 << false << true;
        QTest::newRow("32-bit top") << 2147483647.0 << false << true;
        QTest::newRow("past 32-bit") << 2147483648.0 << false << false;
    }
    void narrowRanges()
    {
        QFETCH(double, value);
        QFETCH(bool, fits16);
        QFETCH(bool, fits32);
        QCOMPARE(Convert::toInt16(value).has_value(), fits16);
        QCOMPARE(Convert::toInt32(value).has_value(), fits32);
    }

    void roundHalfEven_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("expected");
        // 0.125 and 0.375 are exact in binary, so they are true ties at the third decimal: 2 is
        // even and stays (0.12), while 7 is odd and goes up (0.38).
        QTest::newRow("0.125 to two") << 0.125 << 2 << 0.12;
        QTest::newRow("0.375 to two") << 0.375 << 2 << 0.38;
        QTest::newRow("negative") << -0.125 << 2 << -0.12;
        QTest::newRow("four places") << 1.23456 << 4 << 1.2346;
        QTest::newRow("no change") << 7.5 << 2 << 7.5;
        // A value this large has no fraction left to round, so it must come back unchanged rather
        // than overflow while being scaled.
        QTest::newRow("huge stays") << 1e300 << 2 << 1e300;
    }
    void roundHalfEven()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(double, expected);
        QCOMPARE(Convert::roundHalfEven(value, decimals), expected);
    }

    void plainNumber_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("decimal") << 12.5 << "12.5";
        QTest::newRow("whole") << 3.0 << "3";
        QTest::newRow("zero") << 0.0 << "0";
        // Negative zero is written without its sign.
        QTest::newRow("negative zero") << -0.0 << "0";
        QTest::newRow("negative") << -1.25 << "-1.25";
        QTest::newRow("no grouping") << 1234567.0 << "1234567";
        // There is no exponent even for 1e20, which QString::number's default format would write
        // as 1e+20.
        QTest::newRow("no exponent") << 1e20 << "100000000000000000000";
        QTest::newRow("small") << 0.1 << "0.1";
        QTest::newRow("negative whole") << -42.0 << "-42";
        // 2^53 - 1, the largest whole number a double holds exactly, keeps every digit.
        QTest::newRow("largest exact whole") << 9007199254740991.0 << "9007199254740991";
    }
    void plainNumber()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(Convert::plainNumber(value), text);
    }

    // Amounts are written without the float formatter where they can be;
    // the text is the formatter's, to the last digit.
    void plainNumberAsTheFormatterWritesIt()
    {
        // The fixed seed makes the 60000 generated values the same on every run, so a failure can
        // be reproduced.
        QRandomGenerator rng(31);
        // 0.1 + 0.2 is 0.30000000000000004 as a double, so the expected text keeps all of those
        // digits instead of showing 0.3.
        QList<double> values = {0.1 + 0.2, 1.0 / 3, 0.00005, 0.0001, -0.0001, 99999999999.9999, 100000000000.5,
                                2.675, 1e-7, 123.456789, 1234.5678, -0.5, 0.05, 1.005};
        for (int i = 0; i < 20000; ++i) {
            // Odd i gives a positive value and even i a negative one; a whole number below 1e8
            // divided by 10000 has at most four decimals, up to 9999.9999.
            values << double(rng.bounded(100000000)) / 10000 * (i % 2 ? 1 : -1); // four decimals
            values << double(rng.bounded(1000000)) / 100 * 0.9;                  // a discount of a price
            values << rng.generateDouble() * 1000;
        }
        for (double v : values) {
            // The reference text: whole values go through the integer formatter, and all others
            // use the C locale in fixed notation with the fewest digits that read back as the same
            // double.
            const QString expected = v == std::trunc(v) ? QString::number(qint64(v))
                                                        : QLocale::c().toString(v, 'f', QLocale::FloatingPointShortest);
            QCOMPARE(Convert::plainNumber(v), expected);
        }
    }

    void toNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isNumber");
        QTest::addColumn<double>("value");
        QTest::newRow("blanks around") << " 12.5 " << true << 12.5;
        // Unlike typedNumber, toNumber accepts the default locale's group separator, so 1,234.5
        // reads as 1234.5.
        QTest::newRow("grouped") << "1,234.5" << true << 1234.5;
        QTest::newRow("negative") << "-3" << true << -3.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("blanks only") << "   " << false << 0.0;
        QTest::newRow("letters") << "12a" << false << 0.0;
        // Chinese characters are not read as digits.
        QTest::newRow("chinese") << "十二" << false << 0.0;
    }
    void toNumber()
    {
        QFETCH(QString, text);
        QFETCH(bool, isNumber);
        QFETCH(double, value);
        const auto n = Convert::toNumber(text);
        QCOMPARE(n.has_value(), isNumber);
        if (isNumber)
            QCOMPARE(*n, value);
    }

    // What an operator types into a number box: plain numbers, full-width
    // ones as the digits they are, nothing else.
    void typedNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isNumber");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<int>("significant");
        // plain is the text trimmed, with full-width characters replaced by their ASCII forms;
        // decimals and significant leave out trailing zeros after the point, and significant also
        // leaves out leading zeros.
        QTest::newRow("whole") << "12" << true << 12.0 << "12" << 0 << 2;
        QTest::newRow("blanks around") << " 12.5\t" << true << 12.5 << "12.5" << 1 << 3;
        QTest::newRow("ideographic blanks around") << "\u300012\u3000" << true << 12.0 << "12" << 0 << 2;
        QTest::newRow("full-width digits") << "\uFF11\uFF12\uFF13" << true << 123.0 << "123" << 0 << 3;
        QTest::newRow("full-width point and minus") << "\uFF0D\uFF10\uFF0E\uFF15" << true << -0.5 << "-0.5" << 1 << 1;
        // The sign stays in plain once converted: the full-width plus before 7 becomes +7.
        QTest::newRow("full-width plus") << "\uFF0B7" << true << 7.0 << "+7" << 0 << 1;
        // 1.500 keeps its zeros in plain, but counts 1 decimal and 2 significant digits.
        QTest::newRow("trailing zeros are no decimals") << "1.500" << true << 1.5 << "1.500" << 1 << 2;
        QTest::newRow("leading zeros are not significant") << "0.00005" << true << 0.00005 << "0.00005" << 5 << 1;
        QTest::newRow("point first") << ".5" << true << 0.5 << ".5" << 1 << 1;
        QTest::newRow("point last") << "5." << true << 5.0 << "5." << 0 << 1;
        // -0 keeps its sign in plain, while value is positive zero, which the signbit check below
        // verifies.
        QTest::newRow("negative zero") << "-0" << true << 0.0 << "-0" << 0 << 0;
        // Any group separator, ASCII or full-width, makes the text no number, and so does an
        // exponent.
        QTest::newRow("grouped") << "1,000" << false << 0.0 << "" << 0 << 0;
        QTest::newRow("full-width comma") << "1\uFF0C000" << false << 0.0 << "" << 0 << 0;
        QTest::newRow("exponent") << "1e5" << false << 0.0 << "" << 0 << 0;
        QTest::newRow("letters") << "abc" << false << 0.0 << "" << 0 << 0;
        QTest::newRow("empty") << "" << false << 0.0 << "" << 0 << 0;
        QTest::newRow("blanks only") << " \u3000 " << false << 0.0 << "" << 0 << 0;
        QTest::newRow("a sign alone") << "-" << false << 0.0 << "" << 0 << 0;
        QTest::newRow("a point alone") << "." << false << 0.0 << "" << 0 << 0;
        QTest::newRow("two points") << "1.2.3" << false << 0.0 << "" << 0 << 0;
        QTest::newRow("a sign inside") << "1-2" << false << 0.0 << "" << 0 << 0;
        QTest::newRow("a blank inside") << "1 000" << false << 0.0 << "" << 0 << 0;
        QTest::newRow("infinity") << "inf" << false << 0.0 << "" << 0 << 0;
        // A 1 followed by 400 zeros is past the largest finite double, about 1.8e308, and is
        // refused rather than read as infinity.
        QTest::newRow("beyond a double") << "1" + QString(400, QLatin1Char('0')) << false << 0.0 << "" << 0 << 0;
        // The ideographic full stop is not taken as a decimal point, though the full-width point
        // is.
        QTest::newRow("the ideographic full stop") << "12\u30025" << false << 0.0 << "" << 0 << 0;
    }
    void typedNumber()
    {
        QFETCH(QString, text);
        QFETCH(bool, isNumber);
        QFETCH(double, value);
        QFETCH(QString, plain);
        QFETCH(int, decimals);
        QFETCH(int, significant);
        const auto n = Convert::typedNumber(text);
        QCOMPARE(n.has_value(), isNumber);
        if (!isNumber)
            return;
        QCOMPARE(n->value, value);
        QCOMPARE(std::signbit(n->value), std::signbit(value)); // no "-0"
        QCOMPARE(n->plain, plain);
        QCOMPARE(n->decimals, decimals);
        QCOMPARE(n->significant, significant);
        // A stored value reads as the same number.
        QCOMPARE(Convert::toNumber(text).value_or(-1), value);
    }

    void numbersUnderAnotherLocale()
    {
        // A German user types a decimal comma; the C form still reads.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(Convert::toNumber(QStringLiteral("12,5")).value_or(0), 12.5);
        QCOMPARE(Convert::toNumber(QStringLiteral("0.5")).value_or(0), 0.5);
        // The Chinese default is restored because later rows, such as the long-form date built
        // with QLocale(), expect it.
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    }

    void toDate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        // Year, month and day may be joined by slashes or dashes, with or without leading zeros.
        QTest::newRow("short form") << "2026/5/31" << QDate(2026, 5, 31);
        QTest::newRow("dashes") << "2026-5-1" << QDate(2026, 5, 1);
        QTest::newRow("iso") << "2026-05-01" << QDate(2026, 5, 1);
        QTest::newRow("blanks") << " 2026/12/1 " << QDate(2026, 12, 1);
        // A day past the month's end gives no value rather than rolling into the next month, and
        // so does 29 February outside a leap year.
        QTest::newRow("30 February") << "2026/2/30" << QDate();
        QTest::newRow("leap day") << "2024/2/29" << QDate(2024, 2, 29);
        QTest::newRow("not leap") << "2026/2/29" << QDate();
        QTest::newRow("text") << "明天" << QDate();
        QTest::newRow("empty") << "" << QDate();
        // The long form written with year, month and day characters is read, and so is the default
        // locale's long format, which may add a weekday.
        QTest::newRow("long form") << "2026年5月1日" << QDate(2026, 5, 1);
        QTest::newRow("long form with weekday") << QLocale().toString(QDate(2026, 5, 1), QLocale::LongFormat) << QDate(2026, 5, 1);
        // A trailing time of hours and minutes, or of hours, minutes and seconds, is accepted and
        // dropped; any other trailing text, or an hour past 23, makes the whole text no date.
        QTest::newRow("with a time") << "2026-5-1 10:00" << QDate(2026, 5, 1);
        QTest::newRow("with seconds") << "2026/5/1 9:05:30" << QDate(2026, 5, 1);
        QTest::newRow("with something else") << "2026-5-1 noon" << QDate();
        QTest::newRow("time beyond the day") << "2026-5-1 25:00" << QDate();
    }
    void toDate()
    {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        const auto d = Convert::toDate(text);
        // An invalid expected QDate stands for no value, so one column covers both outcomes.
        QCOMPARE(d.has_value(), date.isValid());
        if (date.isValid())
            QCOMPARE(*d, date);
    }

    // The stored forms are read without a parser; anything else is not one
    // of them, and a date and time typed otherwise still reads as before.
    void storedForms_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("stored");   // invalid: not a stored form
        QTest::addColumn<QDateTime>("dateTime"); // what toDateTime gives; invalid: nothing
        const QDateTime day(QDate(2026, 5, 31), QTime(0, 0));
        const QDateTime moment(QDate(2026, 5, 31), QTime(18, 30, 5));
        // Only a zero-padded year-month-day, optionally followed by a space and a padded time with
        // seconds, is a stored form.
        QTest::newRow("date") << "2026-05-31" << day << day;
        QTest::newRow("date and time") << "2026-05-31 18:30:05" << moment << moment;
        // Midnight written out gives the same moment as the bare date.
        QTest::newRow("midnight written out") << "2026-05-31 00:00:00" << day << day;
        QTest::newRow("30 February") << "2026-02-30" << QDateTime() << QDateTime();
        // Hour 24, a sign, a letter or year 0 makes the text unreadable by both functions.
        QTest::newRow("hour 24") << "2026-05-31 24:00:00" << QDateTime() << QDateTime();
        QTest::newRow("sign in the year") << "+026-05-31" << QDateTime() << QDateTime();
        QTest::newRow("letter in the month") << "2026-0a-31" << QDateTime() << QDateTime();
        QTest::newRow("year 0") << "0000-01-01" << QDateTime() << QDateTime();
        // These texts are not stored forms, yet toDateTime still reads them: blanks around, an
        // unpadded month, minutes only, a T separator or slashes.
        QTest::newRow("blanks around") << " 2026-05-31 " << QDateTime() << day;
        QTest::newRow("short month") << "2026-5-31" << QDateTime() << day;
        QTest::newRow("minutes only") << "2026-05-31 18:30" << QDateTime() << QDateTime(QDate(2026, 5, 31), QTime(18, 30));
        QTest::newRow("T between") << "2026-05-31T18:30:05" << QDateTime() << moment;
        QTest::newRow("slashes") << "2026/5/31 18:30:05" << QDateTime() << moment;
        QTest::newRow("empty") << "" << QDateTime() << QDateTime();
    }
    void storedForms()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, stored);
        QFETCH(QDateTime, dateTime);
        const auto form = Convert::fromStoredForm(text);
        QCOMPARE(form.has_value(), stored.isValid());
        // A stored form without a time is compared at midnight, which is how the expected column
        // states a bare date.
        if (form)
            QCOMPARE(QDateTime(form->date, form->time.value_or(QTime(0, 0))), stored);
        const auto read = Convert::toDateTime(text);
        QCOMPARE(read.has_value(), dateTime.isValid());
        if (read)
            QCOMPARE(*read, dateTime);
    }

    void shortDateIsTheUsersForm()
    {
        // The short form round-trips: toDate reads back what shortDate wrote.
        QCOMPARE(Convert::shortDate(QDate(2026, 3, 5)), QStringLiteral("2026/3/5"));
        QCOMPARE(Convert::toDate(Convert::shortDate(QDate(2026, 3, 5))).value(), QDate(2026, 3, 5));
    }

    // The short date is made without QLocale where its form is numbers and
    // separators; it is what QLocale makes, under any user's locale.
    void shortDateAsTheLocaleWritesIt_data()
    {
        QTest::addColumn<QString>("locale");
        for (const char *name : {"zh_CN", "zh_TW", "en_US", "en_GB", "de_DE", "fr_FR", "ja_JP", "ko_KR", "hu_HU",
                                 "nl_NL", "fi_FI", "ar_EG", "fa_IR", "C"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void shortDateAsTheLocaleWritesIt()
    {
        QFETCH(QString, locale);
        // The default is set as well, because shortDate follows the default locale while the
        // expected text names the locale explicitly.
        QLocale::setDefault(QLocale(locale));
        // The list includes an invalid date and a three-digit year, so shortDate has to match
        // QLocale for those too.
        for (const QDate &d : {QDate(2026, 3, 5), QDate(1999, 12, 31), QDate(2007, 10, 1), QDate(905, 1, 9), QDate()})
            QCOMPARE(Convert::shortDate(d), QLocale(locale).toString(d, QLocale::ShortFormat));
        // The Chinese default is restored for the tests that follow.
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    }
};

QTEST_GUILESS_MAIN(TestConversions)
#include "tst_conversions.moc"
