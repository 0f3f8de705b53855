/*
 * Checks what mcLCD draws on a PictureBox by scanning the box's canvas for the foreground colour
 * and comparing that set of pixels with one built here from separate segment geometry. segment
 * gives the three horizontal or vertical lines of each numbered segment, add fills one line into a
 * pixel set, and digit and box build whole digits and colon boxes at the fixed top offset 2. Each
 * test first calls bind, which makes a fresh box and a fresh mcLCD so no drawing carries over,
 * then sets a caption and compares drawn against the expected set.
 */
#include "callerid/mclcd.h"
#include "callerid/picturebox.h"

#include <QSet>
#include <QTest>

namespace {

using Pixels = QSet<QPair<int, int>>;

// drawn sorts every canvas pixel by exact match with these two colours, so bind gives the box this
// same pair.
const QColor back(255, 192, 128);
const QColor fore(0, 0, 0);

// The segments of the display, written out again here independently: three
// lines each, end points included.
struct Line
{
    int x1, y1, x2, y2;
};
// Segments are numbered 1 top, 2 upper right, 3 lower right, 4 bottom, 5 lower left, 6 upper left
// and 7 middle, each made of three parallel lines one pixel apart, with (x, y) the digit's
// top-left corner.
QList<Line> segment(int n, int x, int y, int W, int H)
{
    // The halfway row by integer division: with H = 19, h = 9, so the upper side segments end near
    // y + 9 and the lower ones start at y + h + 1 or y + h + 2.
    const int h = H / 2;
    switch (n) {
    case 1: return {{x + 1, y, x + W - 1, y}, {x + 2, y + 1, x + W - 2, y + 1}, {x + 3, y + 2, x + W - 3, y + 2}};
    // Worked example for W = 11, H = 19 at x = y = 2: the lines are x = 12 for y 3..10, x = 11 for
    // y 4..11 and x = 10 for y 5..10, the points zeroEightOnTheMonthBox checks.
    case 2: return {{x + W - 1, y + 1, x + W - 1, y + h - 1}, {x + W - 2, y + 2, x + W - 2, y + h}, {x + W - 3, y + 3, x + W - 3, y + h - 1}};
    case 3: return {{x + W - 1, y + h + 2, x + W - 1, y + H}, {x + W - 2, y + h + 1, x + W - 2, y + H - 1}, {x + W - 3, y + h + 2, x + W - 3, y + H - 2}};
    case 4: return {{x + 3, y + H - 2, x + W - 3, y + H - 2}, {x + 2, y + H - 1, x + W - 2, y + H - 1}, {x + 1, y + H, x + W - 1, y + H}};
    case 5: return {{x, y + h + 2, x, y + H}, {x + 1, y + h + 1, x + 1, y + H - 1}, {x + 2, y + h + 2, x + 2, y + H - 2}};
    case 6: return {{x, y + 1, x, y + h - 1}, {x + 1, y + 2, x + 1, y + h}, {x + 2, y + 3, x + 2, y + h - 1}};
    case 7: return {{x + 3, y + h - 1, x + W - 3, y + h - 1}, {x + 2, y + h, x + W - 2, y + h}, {x + 3, y + h + 1, x + W - 3, y + h + 1}};
    }
    // Any number outside 1..7 gives no lines, so an unexpected character in a segment string adds
    // nothing.
    return {};
}

void add(Pixels &p, const Line &l)
{
    // Every line of the display is horizontal or vertical.
    for (int x = qMin(l.x1, l.x2); x <= qMax(l.x1, l.x2); ++x)
        for (int y = qMin(l.y1, l.y2); y <= qMax(l.y1, l.y2); ++y)
            p.insert({x, y});
}

// segments is a string of segment numbers such as "23" for a 1; each character becomes its number
// by subtracting '0', and the top is always y = 2, the offset at which the tests expect the
// display to start.
Pixels digit(const char *segments, int x, int W, int H)
{
    Pixels p;
    for (const char *s = segments; *s; ++s)
        for (const Line &l : segment(*s - '0', x, 2, W, H))
            add(p, l);
    return p;
}

// An outline only: the four edges between the corners (x1, y1) and (x2, y2), each corner counted
// once because the result is a set.
Pixels box(int x1, int y1, int x2, int y2)
{
    Pixels p;
    add(p, {x1, y1, x2, y1});
    add(p, {x1, y2, x2, y2});
    add(p, {x1, y1, x1, y2});
    add(p, {x2, y1, x2, y2});
    return p;
}

// Foreground pixels make up the result; a pixel of any third colour is only logged with qWarning
// and left out of the set, which does not fail the test by itself.
Pixels drawn(const PictureBox &b)
{
    Pixels p;
    const QImage &img = b.canvas();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c == fore)
                p.insert({x, y});
            else if (c != back)
                qWarning("pixel %d,%d is neither colour", x, y);
        }
    return p;
}

} // namespace

class TestSevenSegment : public QObject
{
    Q_OBJECT

    std::unique_ptr<PictureBox> picture;
    // Reassigned to a default-built mcLCD in bind, so each test starts from an lcd that has seen
    // no earlier caption.
    mcLCD lcd;

    // Replaces the box (the unique_ptr destroys the old one), sizes it and sets both colours, and
    // only then hands it to the new lcd by raw pointer; picture keeps owning it until the next
    // bind.
    void bind(int width, int height)
    {
        picture = std::make_unique<PictureBox>();
        picture->resize(width, height);
        picture->setBackColor(back);
        picture->setForeColor(fore);
        lcd = mcLCD();
        lcd.NewLCD(picture.get());
    }

private slots:
    void digitSizeFollowsTheBox_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("H");
        QTest::addColumn<int>("W");
        // In both rows the expected digit height is the box height less 6 (25 gives 19, 33 gives
        // 27); 11 and 15 are the widths the display is expected to pick for those boxes.
        QTest::newRow("month box") << 33 << 25 << 19 << 11;
        QTest::newRow("year box") << 72 << 33 << 27 << 15;
    }
    void digitSizeFollowsTheBox()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, H);
        QFETCH(int, W);
        bind(width, height);
        QCOMPARE(lcd.digitHeight(), H);
        QCOMPARE(lcd.digitWidth(), W);
    }

    void zeroEightOnTheMonthBox()
    {
        bind(33, 25);
        lcd.setCaption(QStringLiteral("08"));
        // The 0 lights every segment but the middle one; the 8 starts 14 pixels later, at x = 16,
        // one digit width of 11 plus a gap of 3.
        const Pixels expected = digit("123456", 2, 11, 19) + digit("1234567", 16, 11, 19);
        QCOMPARE(drawn(*picture), expected);
        // The example of the upper right segment at x = 2.
        for (const auto &pt : {QPair{12, 3}, QPair{12, 10}, QPair{11, 4}, QPair{11, 11}, QPair{10, 5}, QPair{10, 10}})
            QVERIFY(drawn(*picture).contains(pt));
        QVERIFY(!drawn(*picture).contains({2, 11})); // no middle bar in the 0
    }

    void colonIsTwoSmallBoxes()
    {
        bind(33, 25);
        lcd.setCaption(QStringLiteral(":"));
        // h = 9, w = 5 at x = y = 2.
        QCOMPARE(drawn(*picture), box(3, 5, 7, 8) + box(3, 15, 7, 18));
    }

    void colonsTakeOneDigitWidthAndDigitsThreeMore()
    {
        bind(129, 25);
        lcd.setCaption(QStringLiteral("1:2"));
        // Worked layout: the 1 at x = 2 uses only the right segments 2 and 3; the colon follows at
        // 2 + 14 = 16 with its boxes at x 17..21 and takes 11, one digit width; the 2 then starts
        // at 2 + 14 + 11 = 27.
        const Pixels expected = digit("23", 2, 11, 19) + box(2 + 14 + 1, 5, 2 + 14 + 5, 8) + box(2 + 14 + 1, 15, 2 + 14 + 5, 18)
                                + digit("12754", 2 + 14 + 11, 11, 19);
        QCOMPARE(drawn(*picture), expected);
    }

    void otherCharactersDrawZero()
    {
        bind(129, 25);
        lcd.setCaption(QStringLiteral("0"));
        const Pixels zero = drawn(*picture);
        // None of these has segments of its own, and each must draw exactly the pixels of "0" on
        // the same box.
        for (const char *text : {" ", "-", ".", "x"}) {
            lcd.setCaption(QLatin1String(text));
            QCOMPARE(drawn(*picture), zero);
        }
    }

    void aNewTextReplacesTheOld()
    {
        bind(49, 25);
        lcd.setCaption(QStringLiteral("888"));
        lcd.setCaption(QStringLiteral("1"));
        // The longer earlier text must leave no pixels of its second and third 8, and the single
        // digit is redrawn from x = 2.
        QCOMPARE(drawn(*picture), digit("23", 2, 11, 19));
        lcd.setCaption(QString());
        // An empty caption leaves no foreground pixel anywhere on the canvas.
        QVERIFY(drawn(*picture).isEmpty());
    }

    void digitsBeyondTheEdgeAreCutOff()
    {
        bind(49, 25);
        lcd.setCaption(QStringLiteral("1234"));
        // Three digits need 44 pixels; the fourth starts at 44 and is cut.
        const Pixels all = digit("23", 2, 11, 19) + digit("12754", 16, 11, 19) + digit("12734", 30, 11, 19);
        // The fourth digit, a 4 at x = 44, would reach x = 54 on a 49-pixel box; intersecting it
        // with the drawn set admits only those of its pixels that landed on the canvas, while any
        // pixel outside all four digits still fails the comparison.
        QCOMPARE(drawn(*picture), all + (digit("2376", 44, 11, 19) & drawn(*picture)));
        for (const auto &p : drawn(*picture))
            QVERIFY(p.first < 49);
    }
};

QTEST_MAIN(TestSevenSegment)
#include "tst_sevensegment.moc"
