// The SQL fragments that differ between the engines give the same answers on
// both: each case is one stored value and what the fragment makes of it.

#include "shared/data/sessions/database.h"
#include "shared/data/sessions/dialect.h"
#include "shared/data/saves/rowvalues.h"
#include "shared/data/names/textfold.h"
#include "shared/data/names/textmatch.h"

#include "support/testengines.h"
#include "support/testenvironment.h"

#include <QSqlError>
#include <QTest>

#include <unicode/uchar.h>

#include <algorithm>
#include <array>

namespace {

// A character as its code point's UTF-16 units, by no codec: a codec may
// take U+FEFF at the start for a byte-order mark and drop it.
QString character(char32_t c)
{
    return QStringView(QChar::fromUcs4(c)).toString();
}

// The code points the databases are asked about, a statement each run of
// them: every one but the surrogates, which are no characters; the server's
// texts cannot hold U+0000 at all.
QList<std::pair<char32_t, char32_t>> codePointRuns(char32_t first)
{
    constexpr char32_t run = 0x20000;
    QList<std::pair<char32_t, char32_t>> runs;
    for (const auto &[from, to] : {std::pair<char32_t, char32_t>{first, 0xD7FF}, {0xE000, 0x10FFFF}}) {
        for (char32_t c = from; c <= to; c += run)
            runs.append({c, std::min<char32_t>(to, c + run - 1)});
    }
    return runs;
}

} // namespace

static const TableDef probe{QStringLiteral("probe"),
                            {
                                col("id", ColumnKind::AutoKey),
                                col("t"),
                                col("r", ColumnKind::Real),
                                col("m", ColumnKind::Money),
                                col("d", ColumnKind::Date),
                            }};

class TestDialect : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    Db::Connection db;

    // What `expr` makes of one row that holds `stored` in `column`.
    QVariant evaluate(const QString &column, const QVariant &stored, const QString &expr, const QVariantList &values = {})
    {
        if (!Db::run(db, {QStringLiteral("delete from probe"), {}})
            || !Db::run(db, {QStringLiteral("insert into probe (%1) values (?)").arg(column), {stored}}))
            return QStringLiteral("<not stored>");
        Db::Query q(db);
        if (!q.exec({QStringLiteral("select ") + expr + QStringLiteral(" from probe"), values}) || !q.next())
            return QStringLiteral("<failed>");
        return q.value(0);
    }

    const Dialect &dialect() const { return Dialect::of(TestEngines::current()); }

    // The version of Unicode the server composes by (major, minor): its own
    // word from release 16 on; release 15 knows Unicode 14.
    std::optional<std::array<uint8_t, 2>> unicodeOfServer()
    {
        const auto release = Db::scalar(db, {QStringLiteral("select current_setting('server_version_num')"), {}});
        if (!release)
            return std::nullopt;
        if (release->toInt() < 160000)
            return std::array<uint8_t, 2>{14, 0};
        const auto version = Db::scalar(db, {QStringLiteral("select unicode_version()"), {}});
        if (!version)
            return std::nullopt;
        const QStringList parts = version->toString().split(QLatin1Char('.'));
        return std::array<uint8_t, 2>{uint8_t(parts.value(0).toUInt()), uint8_t(parts.value(1).toUInt())};
    }

private slots:
    void initTestCase_data() { TestEngines::addRows(); }
    void init()
    {
        if (TestEngines::skipUnavailable())
            return;
        env = std::make_unique<TestEnvironment>();
        db = env->scratchDatabase(TestEngines::current(), {probe});
    }
    void cleanup()
    {
        db = Db::Connection();
        env.reset();
    }

    void wholeNumber_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QVariant>("whole"); // null: no number
        QTest::newRow("half down to even") << "t" << QVariant("2.5") << QVariant(2);
        QTest::newRow("half up to even") << "t" << QVariant("3.5") << QVariant(4);
        QTest::newRow("negative half") << "t" << QVariant("-2.5") << QVariant(-2);
        QTest::newRow("negative odd half") << "t" << QVariant("-3.5") << QVariant(-4);
        QTest::newRow("nearest") << "t" << QVariant("12.7") << QVariant(13);
        QTest::newRow("blanks") << "t" << QVariant(" 7 ") << QVariant(7);
        QTest::newRow("signed") << "t" << QVariant("+5") << QVariant(5);
        QTest::newRow("point first") << "t" << QVariant(".5") << QVariant(0);
        QTest::newRow("read as far as a number goes") << "t" << QVariant("1.2.3") << QVariant(1);
        QTest::newRow("letters") << "t" << QVariant("abc") << QVariant();
        QTest::newRow("unit after it") << "t" << QVariant("5元") << QVariant();
        QTest::newRow("empty") << "t" << QVariant("") << QVariant();
        QTest::newRow("number column") << "r" << QVariant(3.5) << QVariant(4);
        QTest::newRow("money column") << "m" << QVariant(2.5) << QVariant(2);
    }
    void wholeNumber()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, stored);
        QFETCH(QVariant, whole);
        const QVariant got = evaluate(column, stored, dialect().wholeNumber(column));
        QCOMPARE(got.isNull(), whole.isNull());
        if (!whole.isNull())
            QCOMPARE(got.toLongLong(), whole.toLongLong());
    }

    void monthDay_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("monthDay"); // empty: null
        QTest::newRow("days back") << "2026-05-04" << -3 << "05-01";
        QTest::newRow("into a leap day") << "2024-03-01" << -1 << "02-29";
        QTest::newRow("no leap day") << "2025-03-01" << -1 << "02-28";
        QTest::newRow("forward over the year") << "2025-12-30" << 3 << "01-02";
        QTest::newRow("not a date") << "abc" << 0 << "";
        QTest::newRow("empty") << "" << 0 << "";
        QTest::newRow("no such day") << "2026-02-30" << 0 << "";
        QTest::newRow("year 0000") << "0000-05-04" << 0 << "";
    }
    void monthDay()
    {
        QFETCH(QString, stored);
        QFETCH(int, days);
        QFETCH(QString, monthDay);
        const BoundSql sql = dialect().monthDay(QStringLiteral("d"), days);
        const QVariant got = evaluate(QStringLiteral("d"), stored, sql.sql, sql.values);
        QCOMPARE(got.isNull(), monthDay.isEmpty());
        QCOMPARE(got.toString(), monthDay);
    }

    void moment_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("moment"); // empty: null
        QTest::newRow("a day") << "2026-05-01" << "2026-05-01 00:00:00";
        QTest::newRow("minutes") << "2026-05-01 10:30" << "2026-05-01 10:30:00";
        QTest::newRow("seconds") << "2026-05-01 10:30:15" << "2026-05-01 10:30:15";
        QTest::newRow("not a moment") << "abc" << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("year 0000") << "0000-01-01 10:00:00" << "";
    }
    void moment()
    {
        QFETCH(QString, stored);
        QFETCH(QString, moment);
        const QVariant got = evaluate(QStringLiteral("d"), stored, dialect().moment(QStringLiteral("d")));
        QCOMPARE(got.isNull(), moment.isEmpty());
        QCOMPARE(got.toString(), moment);
    }

    void textTests_data()
    {
        QTest::addColumn<QString>("test"); // contains, isodate
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("bound");
        QTest::addColumn<bool>("holds");
        QTest::newRow("contains") << "contains" << "t" << QVariant("0571-1/0571-2") << "0571-2" << true;
        QTest::newRow("contains, case counts") << "contains" << "t" << QVariant("ABC") << "abc" << false;
        QTest::newRow("contains nothing") << "contains" << "t" << QVariant("x") << "" << true;
        QTest::newRow("starts with a date") << "isodate" << "d" << QVariant("2026-05-01 10:00") << "" << true;
        QTest::newRow("short date") << "isodate" << "d" << QVariant("2026-5-1") << "" << false;
        QTest::newRow("no date") << "isodate" << "d" << QVariant("abc") << "" << false;
    }
    void textTests()
    {
        QFETCH(QString, test);
        QFETCH(QString, column);
        QFETCH(QVariant, stored);
        QFETCH(QString, bound);
        QFETCH(bool, holds);
        QString condition;
        QVariantList values{bound};
        if (test == QLatin1String("contains"))
            condition = dialect().contains(column);
        else {
            condition = dialect().startsWithIsoDate(column);
            values.clear();
        }
        const QVariant got = evaluate(column, stored, QStringLiteral("case when %1 then 1 else 0 end").arg(condition), values);
        QCOMPARE(got.toInt(), holds ? 1 : 0);
    }

    void folded_data()
    {
        QTest::addColumn<QString>("stored");
        QString changed; // every character the rule changes, quotes and backslashes among what they become
        QString dropped; // every character it drops, a letter between them
        for (const auto &[c, f] : TextFold::changes()) {
            if (f.isEmpty())
                dropped += character(c) + QLatin1Char('X');
            else
                changed += character(c);
        }
        QString plain; // printable ASCII, a Chinese name, a character beyond the basic plane
        for (char c = ' '; c <= '~'; ++c)
            plain += QLatin1Char(c);
        plain += QString::fromUtf16(u"张三𝒜😀");
        QTest::newRow("every character it changes") << changed;
        QTest::newRow("every character it drops") << dropped;
        QTest::newRow("format characters among others")
            << QStringView(u"\uFEFFＡ\u200Bmy\u200D 张\u200E三\u2066Ｖ\u2069ip\U000E0001").toString();
        QTest::newRow("characters it keeps, ASCII capitals aside") << plain;
        QTest::newRow("mixed") << QString::fromUtf16(u"ＶＩＰ会员 José ＤＭＩＴＲＩЙ　１２");
        QTest::newRow("full-width forms alone") << QString::fromUtf16(u"Ｖip会员，＇１２＼\u3000ok！");
        QTest::newRow("full-width forms and a combining mark") << QString::fromUtf16(u"Ｅ\u0301，ｅ\u0301");
        QTest::newRow("empty") << QString("");
        // Texts the rule reads in full: composition, case folding of
        // several letters, characters that read as nothing outside the
        // format characters.
        const QList<std::pair<const char *, const char16_t *>> hard = {
            {"title-case digraph", u"\u01C5EMAL \u01C4 \u01C6"},
            {"capital sharp s", u"\u1E9Eoo STRASSE Stra\u00DFe"},
            {"final sigma", u"\u039B\u038C\u0393\u039F\u03A3 \u03BB\u03CC\u03B3\u03BF\u03C2"},
            {"dotted capital I", u"\u0130stanbul"},
            {"Kelvin sign", u"\u212A1"},
            {"tag characters", u"\U0001F3F4\U000E0067\U000E0062\U000E007F"},
            {"ligatures", u"\uFB01\uFB02\uFB03 \uFB06"},
            {"composed", u"jos\u00E9"},
            {"decomposed", u"jose\u0301"},
            {"decomposed after a full-width form", u"Ｊose\u0301"},
            {"a mark that becomes a letter", u"\u03B1\u0345\u0301 \u03B1\u0301\u0345"},
            {"a combining grapheme joiner", u"a\u034Fb e\u034F\u0301"},
            {"a variation selector", u"\u2764\uFE0F"},
            {"Hangul fillers", u"\u3164\u115F\u1160\uFFA0\uAC00"},
            {"Hangul jamo compose", u"\u1100\u1161\u11A8"},
            {"zero-width space", u"\u200B\u5F20\u200B\u4E09\u200B"},
            {"no-break space", u"\u00A0vip\u00A0"},
            {"half-width katakana", u"\uFF76\uFF9E\uFF8A\uFF9F"},
            {"squared words", u"\u3300\u33A1\u2460\u00BD"},
            {"a long ligature", u"\uFDFA"},
        };
        for (const auto &[label, text] : hard)
            QTest::newRow(label) << QString::fromUtf16(text);
    }
    void folded()
    {
        QFETCH(QString, stored);
        const QVariant got = evaluate(QStringLiteral("t"), stored, dialect().foldKey(QStringLiteral("t")));
        QCOMPARE(got.toString(), TextFold::key(stored));
        QVERIFY(!got.isNull());
    }
    // Every code point folds on the database as the program folds it (ICU):
    // alone, and where the rule reads it with its neighbours: after a letter
    // it may compose with and before a combining mark, and after a
    // full-width letter or an ASCII capital, which send a text down the
    // server's other roads. The database makes each text itself from the
    // numbers of its code points, and the keys are compared as the bytes of
    // their UTF-8, so that no text conversion on either side can hide a
    // character it eats or makes.
    void everyCodePointFoldsAsTheProgramDoes_data()
    {
        QTest::addColumn<QList<uint>>("before");
        QTest::addColumn<QList<uint>>("after");
        QTest::newRow("alone") << QList<uint>{} << QList<uint>{};
        QTest::newRow("after a letter, before a combining mark") << QList<uint>{U'e'} << QList<uint>{0x301};
        QTest::newRow("after a full-width letter") << QList<uint>{0xFF25} << QList<uint>{};
        QTest::newRow("between ASCII capitals") << QList<uint>{U'A'} << QList<uint>{U'B'};
    }
    void everyCodePointFoldsAsTheProgramDoes()
    {
        QFETCH(QList<uint>, before);
        QFETCH(QList<uint>, after);
        const bool server = TestEngines::onServer();
        // The text of code point `n` in its place, made by the database from
        // the code points bound around the run's first one.
        const QString point = server ? QStringLiteral("cast(? as integer)") : QStringLiteral("?");
        QStringList parts(before.size(), point);
        parts << (server ? QStringLiteral("cast(? as integer) + cast(e.i as integer) - 1") : QStringLiteral("? + e.key"));
        parts << QStringList(after.size(), point);
        QString text;
        if (server) {
            for (QString &part : parts)
                part = QStringLiteral("chr(%1)").arg(part);
            text = parts.join(QStringLiteral(" || "));
        } else {
            text = QStringLiteral("char(%1)").arg(parts.join(QStringLiteral(", ")));
        }
        // The values of the text's placeholders, the run's first code point among them.
        const auto textValues = [&](char32_t first) {
            QVariantList values;
            for (const uint c : before)
                values << qint64(c);
            values << qint64(first);
            for (const uint c : after)
                values << qint64(c);
            return values;
        };
        const QString folded = dialect().foldKey(text);
        // The rows whose key differs from the program's, by their place in
        // the run; the program's keys go in as a JSON array of UTF-8 in hex.
        const QString sql =
            server ? QStringLiteral("select e.i - 1, upper(encode(convert_to(%1, 'UTF8'), 'hex')), e.v"
                                    " from json_array_elements_text(cast(? as json)) with ordinality as e(v, i)"
                                    " where upper(encode(convert_to(%1, 'UTF8'), 'hex')) <> e.v")
                         .arg(folded)
                   : QStringLiteral("select e.key, hex(%1), e.value from json_each(?) e where hex(%1) <> e.value").arg(folded);
        auto around = [](const QList<uint> &codePoints) {
            QString out;
            for (const uint c : codePoints)
                out += character(char32_t(c));
            return out;
        };
        const QString head = around(before);
        const QString tail = around(after);
        // The server composes by the Unicode of its own release, which may
        // be older than the program's ICU: a combining mark it does not know
        // yet is a character of its own there, which a letter before it does
        // not compose past. Those marks alone (a handful) are left out where
        // they have neighbours; alone they fold alike.
        const auto serverUnicode = server && !(before.isEmpty() && after.isEmpty()) ? unicodeOfServer() : std::nullopt;
        auto unknownMark = [&](char32_t c) {
            if (!serverUnicode || u_getCombiningClass(UChar32(c)) == 0)
                return false;
            UVersionInfo age;
            u_charAge(UChar32(c), age);
            return std::lexicographical_compare(serverUnicode->begin(), serverUnicode->end(), age, age + 2);
        };
        QStringList differing;
        int unknownMarks = 0;
        qint64 asked = 0;
        for (const auto &[from, to] : codePointRuns(server ? 1 : 0)) {
            QByteArray keys = "[";
            for (char32_t c = from; c <= to; ++c) {
                if (c != from)
                    keys += ',';
                keys += '"' + TextFold::key(head + character(c) + tail).toUtf8().toHex().toUpper() + '"';
            }
            keys += ']';
            Db::Query q(db);
            QVERIFY2(q.exec({sql, textValues(from) + QVariantList{QString::fromLatin1(keys)} + textValues(from)}),
                     qPrintable(q.lastError().text()));
            while (q.next() && differing.size() < 20) {
                const char32_t c = from + q.value(0).toUInt();
                if (unknownMark(c)) {
                    ++unknownMarks;
                    continue;
                }
                differing << QStringLiteral("U+%1: %2, the program %3")
                                 .arg(uint(c), 4, 16, QLatin1Char('0'))
                                 .arg(q.value(1).toString(), q.value(2).toString());
            }
            asked += to - from + 1;
        }
        QCOMPARE(asked, qint64(0x110000 - 0x800 - (server ? 1 : 0)));
        QVERIFY2(unknownMarks <= 16, qPrintable(QString::number(unknownMarks)));
        QVERIFY2(differing.isEmpty(), qPrintable(differing.join(QLatin1String("; "))));
    }

    void foldedNullStaysNull()
    {
        QVERIFY(evaluate(QStringLiteral("t"), QVariant(), dialect().foldKey(QStringLiteral("t"))).isNull());
    }

    // Texts compared by the fold rule.
    void textMatch_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("holds");
        QTest::newRow("ASCII letter case") << "Vip" << "equal" << "vIP" << true;
        QTest::newRow("full-width capitals") << "ＶＩＰ" << "equal" << "vip" << true;
        QTest::newRow("full-width typed") << "vip" << "equal" << "ＶＩＰ" << true;
        QTest::newRow("another way in the middle") << "ab\uFF23d" << "equal" << "ABCD" << true;
        QTest::newRow("Kelvin sign is k") << "\u212A1" << "equal" << "k1" << true;
        QTest::newRow("long s is s") << "\u017Fa" << "equal" << "SA" << true;
        QTest::newRow("final sigma") << "λς" << "equal" << "ΛΣ" << true;
        QTest::newRow("beyond the basic plane") << "𐐀x" << "equal" << "𐐨X" << true;
        QTest::newRow("the last character") << "a\U0010FFFF" << "equal" << "A\U0010FFFF" << true;
        QTest::newRow("sharp s") << "STRASSE" << "equal" << "straße" << true;
        QTest::newRow("decomposed stored") << "jose\u0301" << "equal" << "JOSÉ" << true;
        QTest::newRow("an invisible inside a Chinese name") << "张\u200B三" << "equal" << "张三" << true;
        QTest::newRow("an invisible typed") << "K9" << "equal" << "K\u200B9" << true;
        QTest::newRow("a Hangul filler stored") << "K\u31649" << "equal" << "k9" << true;
        QTest::newRow("the invisible one differs not") << "张\u200B三" << "differs" << "张三" << false;
        QTest::newRow("contains past an invisible") << "张\u200B三丰" << "contains" << "张三" << true;
        QTest::newRow("lacks past an invisible") << "张\u200B三丰" << "lacks" << "张三" << false;
        QTest::newRow("a letter apart") << "vip1" << "equal" << "vip2" << false;
        QTest::newRow("the beginning alone") << "vip" << "equal" << "vi" << false;
        QTest::newRow("longer") << "ｖｉｐ1" << "equal" << "vip" << false;
        QTest::newRow("accent is no case") << "é" << "equal" << "e" << false;
        QTest::newRow("a Chinese name as it is") << "张三" << "equal" << "张三" << true;
        QTest::newRow("a Chinese name and another") << "张三丰" << "equal" << "张三" << false;
        QTest::newRow("a Chinese name differs") << "张三丰" << "differs" << "张三" << true;
        QTest::newRow("differs") << "ＶＩＰ" << "differs" << "vip" << false;
        QTest::newRow("contains Chinese") << "金卡ＶＩＰ会员" << "contains" << "会员" << true;
        QTest::newRow("lacks Chinese") << "金卡ＶＩＰ会员" << "lacks" << "银卡" << true;
        QTest::newRow("contains") << "金卡ＶＩＰ会员" << "contains" << "vip" << true;
        QTest::newRow("% is a character") << "vip" << "contains" << "%" << false;
        QTest::newRow("_ is a character") << "a_b" << "contains" << "_" << true;
        QTest::newRow("lacks") << "a_b" << "lacks" << "_" << false;
        QTest::newRow("at least, by the folded text") << "É" << "atLeast" << "é" << true;
        QTest::newRow("at most") << "Ｂ" << "atMost" << "a" << false;
    }
    void textMatch()
    {
        QFETCH(QString, stored);
        QFETCH(QString, op);
        QFETCH(QString, typed);
        QFETCH(bool, holds);
        using F = BoundSql (*)(const Dialect &, const QString &, const QString &);
        const QHash<QString, F> ops = {{"equal", &TextMatch::equal}, {"differs", &TextMatch::differs},
                                       {"contains", &TextMatch::contains}, {"lacks", &TextMatch::lacks},
                                       {"atLeast", &TextMatch::atLeast}, {"atMost", &TextMatch::atMost}};
        const BoundSql condition = ops.value(op)(dialect(), QStringLiteral("t"), typed);
        const QVariant got = evaluate(QStringLiteral("t"), stored,
                                      QStringLiteral("case when %1 then 1 else 0 end").arg(condition.sql), condition.values);
        QCOMPARE(got.toInt(), holds ? 1 : 0);
    }
};

QTEST_GUILESS_MAIN(TestDialect)
#include "tst_dialect.moc"
