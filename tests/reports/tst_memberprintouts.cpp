/*
 * Tests the label sheet and member list printouts as band reports: their pagination, where words
 * land on a printed A4 PDF, how overlong text shrinks or is cut, the line work on a raster render,
 * and the windows that open them. PDFs are written through QPrinter and BandPainter::print, then
 * read back with the external pdftotext tool, either as laid-out text or as words with boxes in
 * points. Raster checks paint the first page onto a QImage at a given dpi and probe pixels. Layout
 * positions are in twips (1440 per inch, 20 per point) measured from the paper edge, so expected
 * boxes are written as offsets in twips and converted with pt. initTestCase fails the run when
 * pdftotext is not on the path.
 */
#include "reports/bandpainter.h"
#include "reports/memberprintout.h"
#include "reports/memberprintouts.h"

#include "reportfixture.h"

#include "shared/ui/openers.h"
#include "shared/ui/windowregistry.h"
#include "support/formdriver.h"
#include "support/messagerecorder.h"
#include "support/testenvironment.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

namespace {

using ReportFixture::addMember;

// One word of pdftotext -bbox output, with its text and its bounding box.
struct Word
{
    QString text;
    QRectF box; // points
};

// The words of one page, with their boxes, as pdftotext finds them.
QList<Word> wordsOf(const QString &pdf, int page)
{
    // -f and -l set the first and last page to the same number, so only that page is read. The "-"
    // argument sends the XML to standard output.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(page),
                                          QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")});
    // A timeout or non-zero exit gives no words, which callers cannot tell apart from an empty
    // page.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    QList<Word> words;
    QXmlStreamReader xml(p.readAllStandardOutput());
    // readNextStartElement descends through the document and page elements to each word. The loop
    // runs until the end of the stream and stops at the first parse error.
    while (xml.readNextStartElement() || !xml.atEnd()) {
        if (xml.isStartElement() && xml.name() == QLatin1String("word")) {
            const auto a = xml.attributes();
            const double x0 = a.value(QLatin1String("xMin")).toDouble();
            const double y0 = a.value(QLatin1String("yMin")).toDouble();
            const double x1 = a.value(QLatin1String("xMax")).toDouble();
            const double y1 = a.value(QLatin1String("yMax")).toDouble();
            // readElementText reads the word and moves past its end tag before the next iteration.
            words.append({xml.readElementText(), QRectF(QPointF(x0, y0), QPointF(x1, y1))});
        }
        if (xml.hasError())
            break;
    }
    return words;
}

// -layout keeps words roughly where they print, so the position of a name in the string follows
// its order on the page. A failed run gives an empty string.
QString textOf(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Returns every exact match in page order, so callers can check how many times a word was printed.
QList<Word> find(const QList<Word> &words, const QString &text)
{
    QList<Word> out;
    for (const Word &w : words) {
        if (w.text == text)
            out << w;
    }
    return out;
}

// Twips from the paper's edge to points.
double pt(int twips)
{
    // For example, a 440-twip margin is 22 points.
    return twips / 20.0;
}

QString printPdf(const QTemporaryDir &dir, const Band::Report &report, const Band::Rows &rows)
{
    const QString path = dir.filePath(QStringLiteral("printout.pdf"));
    // High resolution and a fixed A4 page make the word boxes depend only on the layout, not on a
    // default printer.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setOutputFileName(path);
    // An empty path tells the caller that printing failed.
    if (!BandPainter::print(&printer, report, rows))
        return {};
    return path;
}

// A page painted on a picture of `dpi` dots per inch.
QImage render(const Band::Report &report, const Band::Rows &rows, double dpi)
{
    // A4 is 11906 by 16838 twips. At 144 dpi that is qRound(1190.6) = 1191 by qRound(1683.8) =
    // 1684 pixels.
    const int pageHeight = 16838; // A4
    QImage image(qRound(11906 * dpi / 1440), qRound(pageHeight * dpi / 1440), QImage::Format_RGB32);
    // The image's resolution matches the dpi handed to paintPage, so painter metrics and the
    // painter's scaling agree.
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(Qt::white);
    QPainter painter(&image);
    // Only the first page that paginate returns is painted.
    BandPainter::paintPage(painter, report, Band::paginate(report, rows.count(), pageHeight).first(), rows, dpi);
    return image;
}

bool isDark(const QImage &image, int x, int y)
{
    // Any pixel darker than mid-grey counts as ink.
    return qGray(image.pixel(x, y)) < 128;
}

// A line computed at (x, y) lands on that pixel or a neighbour.
bool isDarkNear(const QImage &image, int x, int y)
{
    // A 3 by 3 neighbourhood absorbs rounding when twips are converted to whole pixels.
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
            if (isDark(image, x + dx, y + dy))
                return true;
        }
    }
    return false;
}

// 王五, then 李四 with two telephone numbers, then 张三 without postcode
// (the newest), after `others` older members.
void addMembers(Db::Connection db, int others = 0)
{
    // With others = 47, the names run from 会员00 to 会员46, zero-padded to two digits. They are
    // inserted first, so they are older than the three named members.
    for (int i = 0; i < others; ++i)
        addMember(db, {{"HY_XM", QStringLiteral("会员%1").arg(i, 2, 10, QLatin1Char('0'))}, {"HY_DZ", "北京市"}});
    addMember(db, {{"HY_XM", "王五"}, {"HY_YB", "100000"}, {"HY_DZ", "北京市朝阳区"}, {"HY_NO", "W5"}});
    addMember(db, {{"HY_XM", "李四"}, {"HY_YB", "200000"}, {"HY_DZ", "上海市"}, {"HY_NO", "L4"},
                                 {"HY_DH", "021-6666/021-7777"}, {"HY_Mobil", "13900001111"}});
    addMember(db, {{"HY_XM", "张三"}, {"HY_DZ", "杭州市西湖区"}, {"HY_NO", "Z3"}});
}

} // namespace

class TestMemberPrintouts : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(),
                 "pdftotext is missing (poppler-utils)");
    }

    // Labels fit eight to a page and list rows 45. Zero rows still give one page, holding the
    // header alone.
    void paginates_data()
    {
        QTest::addColumn<bool>("labels");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QList<int>>("detailsPerPage");

        QTest::newRow("labels: none") << true << 0 << QList<int>{0};
        QTest::newRow("labels: eight fill a page") << true << 8 << QList<int>{8};
        QTest::newRow("labels: the ninth starts a page") << true << 9 << QList<int>{8, 1};
        QTest::newRow("list: header only") << false << 0 << QList<int>{0};
        QTest::newRow("list: 45 fill a page") << false << 45 << QList<int>{45};
        QTest::newRow("list: 91 on three pages") << false << 91 << QList<int>{45, 45, 1};
    }

    void paginates()
    {
        QFETCH(bool, labels);
        QFETCH(int, rows);
        const Band::Report &report = labels ? MemberPrintouts::labels() : MemberPrintouts::memberList();
        // 16838 twips is the A4 height used everywhere in this file.
        const QList<Band::Page> pages = Band::paginate(report, rows, 16838);
        QList<int> details;
        int next = 0;
        for (const Band::Page &page : pages) {
            int count = 0;
            int top = -1;
            // Detail row indexes must continue across page breaks, rise strictly within a page and
            // end above the page bottom.
            for (const Band::Placed &p : page) {
                if (p.section == Band::SectionKind::PageHeader)
                    QCOMPARE(p.top, report.margins.top); // every page starts with its header
                if (p.section != Band::SectionKind::Detail)
                    continue;
                // next carries over from page to page, so a row dropped or repeated at a break
                // fails here.
                QCOMPARE(p.row, next++);
                QVERIFY(p.top > top);
                QVERIFY(p.top + report.detail.height <= 16838);
                top = p.top;
                ++count;
            }
            details << count;
        }
        QTEST(details, "detailsPerPage");
    }

    void listPrintsCaptionsAndMembersNewestFirst()
    {
        TestEnvironment env;
        Db::Connection db = env.useLocalDatabase();
        addMembers(db);
        QString error;
        const auto rows = MemberPrintouts::listRows(db, {}, &error);
        QVERIFY2(rows, qPrintable(error));
        QTemporaryDir dir;
        const QString pdf = printPdf(dir, MemberPrintouts::memberList(), *rows);
        QVERIFY(!pdf.isEmpty());

        const QString text = textOf(pdf);
        for (const char *caption : {"客户名称", "客户地址", "编号", "电话", "手机"})
            QVERIFY2(text.contains(QString::fromUtf8(caption)), caption);
        // 张三 was added last and must come first, with 王五, the oldest, last.
        const qsizetype zhang = text.indexOf(QStringLiteral("张三"));
        const qsizetype li = text.indexOf(QStringLiteral("李四"));
        const qsizetype wang = text.indexOf(QStringLiteral("王五"));
        QVERIFY(zhang >= 0 && zhang < li && li < wang);
        QVERIFY(text.contains(QStringLiteral("021-6666/021-7777"))); // as stored

        const QList<Word> words = wordsOf(pdf, 1);
        // The page header under the top margin; the first detail row under it.
        const auto caption = find(words, QStringLiteral("客户名称"));
        QCOMPARE(caption.size(), 1);
        // 440 + 990 twips puts the caption at 71.5 pt from the left edge. 200 + 45 twips puts it
        // at 12.25 pt from the top.
        QVERIFY(qAbs(caption.first().box.left() - pt(440 + 990)) <= 1);
        QVERIFY(qAbs(caption.first().box.top() - pt(200 + 45)) <= 1);
        // The captions on one baseline, in one size.
        for (const char *other : {"客户地址", "编号", "电话", "手机"}) {
            const auto word = find(words, QString::fromUtf8(other));
            QCOMPARE(word.size(), 1);
            // Equal bottoms and equal heights within half a point mean a shared baseline and a
            // shared size.
            QVERIFY2(qAbs(word.first().box.bottom() - caption.first().box.bottom()) < 0.5, other);
            QVERIFY2(qAbs(word.first().box.height() - caption.first().box.height()) < 0.5, other);
        }
        // The first detail row starts 575 twips down. Its text sits 15 twips lower, at 29.5 pt.
        const int firstRow = 200 + 375;
        const auto newest = find(words, QStringLiteral("张三"));
        QCOMPARE(newest.size(), 1);
        QVERIFY(qAbs(newest.first().box.left() - pt(440 + 75)) <= 1);
        QVERIFY(qAbs(newest.first().box.top() - pt(firstRow + 15)) <= 1);
        // Telephone numbers centred in their column, on the second row.
        const auto phones = find(words, QStringLiteral("021-6666/021-7777"));
        QCOMPARE(phones.size(), 1);
        // The phone column starts at 7320 and is 1800 wide, so its centre is 440 + 7320 + 900 =
        // 8660 twips, or 433 pt. The second row is 360 twips below the first.
        QVERIFY(qAbs(phones.first().box.center().x() - pt(440 + 7320 + 1800 / 2)) <= 1);
        QVERIFY(qAbs(phones.first().box.top() - pt(firstRow + 360 + 15)) <= 1);
    }

    void aSecondPageRepeatsTheHeader()
    {
        TestEnvironment env;
        Db::Connection db = env.useLocalDatabase();
        // 47 others plus the three named members make 50 rows: 45 on page one and 5 on page two.
        addMembers(db, 47); // 50 members: 45 on the first page
        QString error;
        const auto rows = MemberPrintouts::listRows(db, {}, &error);
        QVERIFY2(rows, qPrintable(error));
        QTemporaryDir dir;
        const QString pdf = printPdf(dir, MemberPrintouts::memberList(), *rows);
        const QList<Word> second = wordsOf(pdf, 2);
        for (const char *caption : {"客户名称", "客户地址", "编号", "电话", "手机"})
            QCOMPARE(find(second, QString::fromUtf8(caption)).size(), 1);
        const auto top = find(second, QStringLiteral("客户名称")).first().box.top();
        // On the second page the caption sits 30 twips below 200 (11.5 pt), not 45 as on the first
        // page.
        QVERIFY(qAbs(top - pt(200 + 30)) <= 1);
        // The 46th member heads the second page: 会员04 (newest first).
        const auto row = find(second, QStringLiteral("会员04"));
        QCOMPARE(row.size(), 1);
        QVERIFY(qAbs(row.first().box.top() - pt(200 + 375 + 15)) <= 1);
        // No words on page three means no third page was printed.
        QVERIFY(wordsOf(pdf, 3).isEmpty());
    }

    void labelsPlaceEveryMemberEvenWithoutPostcode()
    {
        TestEnvironment env;
        Db::Connection db = env.useLocalDatabase();
        addMembers(db);
        QString error;
        const auto rows = MemberPrintouts::labelRows(db, {}, &error);
        QVERIFY2(rows, qPrintable(error));
        QTemporaryDir dir;
        const QString pdf = printPdf(dir, MemberPrintouts::labels(), *rows);
        const QList<Word> words = wordsOf(pdf, 1);

        // Label 0 is 张三's (newest), without postcode; label 1 李四's.
        const auto zhang = find(words, QStringLiteral("张三"));
        QCOMPARE(zhang.size(), 2); // under the address and, larger, lower down
        // The name under the address starts 1000 + 360 twips in and 735 twips down on the first
        // label.
        QVERIFY(qAbs(zhang.at(0).box.left() - pt(1000 + 360)) <= 1);
        QVERIFY(qAbs(zhang.at(0).box.top() - pt(735)) <= 1);
        QVERIFY(qAbs(zhang.at(1).box.left() - pt(1000 + 1845)) <= 1);
        QVERIFY(qAbs(zhang.at(1).box.top() - pt(1200)) <= 1);
        QVERIFY(zhang.at(1).box.height() > zhang.at(0).box.height());
        const auto address = find(words, QStringLiteral("杭州市西湖区"));
        QCOMPARE(address.size(), 1);
        QVERIFY(qAbs(address.first().box.left() - pt(1000 + 60)) <= 1);
        QVERIFY(qAbs(address.first().box.top() - pt(390)) <= 1);
        // 张三's label has no postcode, so no word may start in the top 15 pt of the page. A
        // negative top marks a word placed off the page.
        for (const Word &w : words)
            QVERIFY2(w.box.top() > pt(300) || w.box.top() < -1, qPrintable(w.text + " where no postcode is"));

        // 200000 is 李四's postcode on the second label. 2025 twips down matches the label pitch
        // used in the raster test.
        const auto postcode = find(words, QStringLiteral("200000"));
        QCOMPARE(postcode.size(), 1);
        QVERIFY(qAbs(postcode.first().box.left() - pt(1000 + 15)) <= 1);
        QVERIFY(qAbs(postcode.first().box.top() - pt(2025)) <= 1);
    }

    // A text too long for its box is set smaller, and what still does not
    // fit shows its cut with "…": an address keeps its end, a name its start;
    // nothing is written past the box.
    void longTextsShowTheirCut_data()
    {
        QTest::addColumn<QString>("report"); // "labels" or "list"
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kept"); // what must show, in one piece
        QTest::addColumn<bool>("cut");     // whether "…" shows
        const QString tail = QStringLiteral("3号楼2单元1502室");
        // The repeated text is cut so that, with the 11-character tail appended, the address is
        // exactly 60 characters long and ends with the tail.
        const QString address =
            QStringLiteral("广东省深圳市南山区粤海街道科技园南区高新南七道数字技术园区").repeated(3).left(60 - tail.size()) + tail;
        // Eight characters repeated four times make the 32-character name.
        const QString longName = QStringLiteral("欧阳长名字测试者").repeated(4);
        QTest::newRow("label's address of 60 characters") << "labels" << "Text2" << "HY_DZ" << address << tail << true;
        QTest::newRow("list's address of 60 characters") << "list" << "Text2" << "HY_DZ" << address << tail << true;
        // An eight-character name fits the large-type label box, so it prints whole with no "…".
        QTest::newRow("label's name in large type") << "labels" << "Text3" << "HY_XM" << QStringLiteral("欧阳长名字测试者")
                                                    << QStringLiteral("欧阳长名字测试者") << false;
        QTest::newRow("list's name of 32 characters") << "list" << "Text1" << "HY_XM" << longName
                                                      << QStringLiteral("欧阳长名字测试者欧阳") << true;
    }
    void longTextsShowTheirCut()
    {
        QFETCH(QString, report);
        QFETCH(QString, box);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, kept);
        QFETCH(bool, cut);
        const Band::Report &layout = report == QLatin1String("labels") ? MemberPrintouts::labels() : MemberPrintouts::memberList();
        const Band::Control *control = nullptr;
        // The control is looked up by name in the detail band, and it must print the field under
        // test.
        for (const Band::Control &c : layout.detail.controls) {
            if (c.name == box)
                control = &c;
        }
        QVERIFY(control && control->content == field);
        const QStringList fields{QStringLiteral("HY_XM"), QStringLiteral("HY_DZ"), QStringLiteral("HY_YB")};
        QStringList values{QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("100000")};
        // Only the field under test gets the long text. The other two keep short values so they
        // cannot spill into its box.
        values[fields.indexOf(field)] = text;
        const Band::Rows rows{fields, {values}};
        QTemporaryDir dir;
        const QString pdf = printPdf(dir, layout, rows);
        QVERIFY(!pdf.isEmpty());

        // Whitespace is stripped, so text broken over lines or into words still compares as one
        // piece.
        const QString printed = textOf(pdf).remove(QRegularExpression(QStringLiteral("\\s")));
        QVERIFY2(printed.contains(kept), qPrintable(printed));
        // U+2026 is the horizontal ellipsis.
        QCOMPARE(printed.contains(QChar(0x2026)), cut);
        if (!cut)
            QVERIFY2(printed.contains(text), qPrintable(printed));
        // The box in points, from the paper edge plus margin and control offsets. Its top counts
        // the report and page header heights above the first detail row.
        const double left = pt(layout.margins.left + control->left);
        const double right = left + pt(control->width);
        const double top = pt(layout.margins.top + layout.reportHeader.height + layout.pageHeader.height + control->top);
        for (const Word &w : wordsOf(pdf, 1)) {
            // A word on the control's row that starts inside the box must end no more than half a
            // point past its right edge.
            if (qAbs(w.box.top() - top) <= pt(control->height) && w.box.left() >= left - 1 && w.box.left() < right)
                QVERIFY2(w.box.right() <= right + 0.5, qPrintable(QStringLiteral("%1 ends at %2, its box at %3").arg(w.text).arg(w.box.right()).arg(right)));
        }
    }

    // A number (member number, telephone, mobile) is never cut: however
    // long, it prints whole between its column's lines, smaller where it
    // must, and no "…" stands for any of it.
    void numbersPrintWholeBetweenTheirColumnLines_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("number");
        QTest::addColumn<int>("left"); // the column's lines, in twips
        QTest::addColumn<int>("right");
        QTest::newRow("member number of 8 digits") << "HY_NO" << "20241231" << 6360 << 7305;
        QTest::newRow("member number of 12 digits") << "HY_NO" << "202412310001" << 6360 << 7305;
        QTest::newRow("member number of 20 characters") << "HY_NO" << "VIP-20241231-0000123" << 6360 << 7305;
        QTest::newRow("member number of 32 digits") << "HY_NO" << QStringLiteral("1234567890").repeated(3) + "12" << 6360 << 7305;
        QTest::newRow("three telephone numbers") << "HY_DH" << "0571-88886666/0571-88887777/13900001111" << 7305 << 9105;
        QTest::newRow("mobile of 20 digits") << "HY_Mobil" << "86139000011112345678" << 9105 << 11010;
    }
    void numbersPrintWholeBetweenTheirColumnLines()
    {
        QFETCH(QString, field);
        QFETCH(QString, number);
        QFETCH(int, left);
        QFETCH(int, right);
        TestEnvironment env;
        Db::Connection db = env.useLocalDatabase();
        // Name and address stay short, so only the field under test can crowd its column.
        QVariantMap member{{"HY_XM", "甲"}, {"HY_DZ", "乙"}};
        member.insert(field, number);
        addMember(db, member);
        QString error;
        const auto rows = MemberPrintouts::listRows(db, {}, &error);
        QVERIFY2(rows, qPrintable(error));
        QTemporaryDir dir;
        const Band::Report &layout = MemberPrintouts::memberList();
        const QString pdf = printPdf(dir, layout, *rows);
        QVERIFY(!pdf.isEmpty());

        // The vertical band of the first detail row, in points.
        const double rowTop = pt(layout.margins.top + layout.reportHeader.height + layout.pageHeader.height);
        const double rowBottom = rowTop + pt(layout.detail.height);
        // 15 twips halved is 0.375 pt: each word must keep that far inside both column lines.
        const double lineHalf = pt(15) / 2;
        QList<Word> inColumn;
        for (const Word &w : wordsOf(pdf, 1)) {
            const double x = w.box.center().x();
            if (w.box.center().y() > rowTop && w.box.center().y() < rowBottom && x > pt(layout.margins.left + left)
                && x < pt(layout.margins.left + right))
                inColumn << w;
        }
        // pdftotext may split one long number into several words, so they are joined from left to
        // right.
        std::sort(inColumn.begin(), inColumn.end(), [](const Word &a, const Word &b) { return a.box.left() < b.box.left(); });
        QString printed;
        for (const Word &w : std::as_const(inColumn)) {
            printed += w.text;
            QVERIFY2(w.box.left() >= pt(layout.margins.left + left) + lineHalf
                         && w.box.right() <= pt(layout.margins.left + right) - lineHalf,
                     qPrintable(QStringLiteral("%1 from %2 to %3, the lines at %4 and %5")
                                    .arg(w.text)
                                    .arg(w.box.left())
                                    .arg(w.box.right())
                                    .arg(pt(layout.margins.left + left))
                                    .arg(pt(layout.margins.left + right))));
        }
        // Joined in order, the words must equal the number itself: nothing dropped, repeated or
        // replaced.
        QCOMPARE(printed, QString(number).remove(QLatin1Char(' ')));
        QVERIFY(!textOf(pdf).contains(QChar(0x2026)));
        // When CLHY_TEST_SCREENSHOTS names a folder, the PDF is copied there under the data tag,
        // with spaces turned into dashes.
        if (const QString shots = qEnvironmentVariable("CLHY_TEST_SCREENSHOTS"); !shots.isEmpty())
            QFile::copy(pdf, QStringLiteral("%1/list-%2.pdf").arg(shots, QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-')));
    }

    void renderedListHasItsColumnEdges()
    {
        // Rows built by hand with only a name field; no database is involved.
        Band::Rows rows{{QStringLiteral("HY_XM")}, {{QStringLiteral("张三")}, {QStringLiteral("李四")}}};
        const double dpi = 144; // a tenth of a pixel per twip
        const QImage page = render(MemberPrintouts::memberList(), rows, dpi);
        // For example, the left margin plus the first edge is 440 + 30 = 470 twips, which is 47
        // pixels.
        auto px = [dpi](int twips) { return qRound(twips * dpi / 1440); };
        // 200 + 375 + 150 = 725 twips, which is 72.5 px and rounds to 73 px: the middle of the
        // first detail row.
        const int rowMiddle = px(200 + 375 + 150);
        for (int edge : {30, 2955, 6360, 7305, 9105, 11010}) {
            const int x = px(440 + edge);
            QVERIFY2(isDarkNear(page, x, rowMiddle),
                     qPrintable(QStringLiteral("no column edge at %1").arg(edge)));
            // Five pixels right of a thin line should be paper again.
            QVERIFY(!isDark(page, x + 5, rowMiddle)); // a thin line, not a filled band
        }
        // The row rule under the first row.
        const int ruleY = px(200 + 375 + 330);
        QVERIFY(isDarkNear(page, px(440 + 5000), ruleY));
        // Nothing right of the table.
        for (int y = 0; y < page.height(); y += 7)
            QVERIFY(!isDark(page, px(440 + 11200), y));
    }

    void renderedLabelsHaveDottedCutLines()
    {
        Band::Rows rows{{QStringLiteral("HY_XM")}, {{QStringLiteral("张三")}, {QStringLiteral("李四")}}};
        const double dpi = 144;
        const QImage page = render(MemberPrintouts::labels(), rows, dpi);
        auto px = [dpi](int twips) { return qRound(twips * dpi / 1440); };
        for (int label = 0; label < 2; ++label) {
            const int top = label * 2025;
            // The horizontal cut line: dark and light pixels alternate along it.
            int dark = 0;
            int light = 0;
            for (int x = px(1000 + 100); x < px(1000 + 4800); ++x) {
                const int y = px(top + 1935);
                // A three-pixel band around the line absorbs rounding.
                const bool d = isDark(page, x, y - 1) || isDark(page, x, y) || isDark(page, x, y + 1);
                (d ? dark : light)++;
            }
            // Over 20 dark and over 20 light samples mean a dotted line, neither solid nor
            // missing.
            QVERIFY2(dark > 20 && light > 20, qPrintable(QStringLiteral("%1 dark, %2 light").arg(dark).arg(light)));
            // The vertical one right of the label.
            dark = light = 0;
            for (int y = px(top + 100); y < px(top + 1700); ++y) {
                const int x = px(1000 + 5102);
                const bool d = isDark(page, x, y) || isDark(page, x - 1, y) || isDark(page, x + 1, y);
                (d ? dark : light)++;
            }
            QVERIFY2(dark > 20 && light > 20, qPrintable(QStringLiteral("%1 dark, %2 light").arg(dark).arg(light)));
        }
        // No third label.
        for (int x = px(1000); x < px(1000 + 5145); ++x)
            QVERIFY(!isDarkNear(page, x, px(2 * 2025 + 1935)));
    }

    void openersShowThePreviewsOfEveryMember()
    {
        TestEnvironment env;
        Db::Connection db = env.useLocalDatabase();
        addMembers(db);
        TestEnvironment::loginAsAdministrator();
        QVERIFY(Openers::run(QStringLiteral("DataReport1")));
        auto *labels = WindowRegistry::find<DataReport1>();
        // Shown at once; the members are read away from the window's thread.
        QVERIFY(labels && labels->isVisible());
        QVERIFY(Kit::waitForWork(labels));
        QCOMPARE(labels->windowTitle(), QStringLiteral("标签打印"));
        // Rows come newest first, and 张三 has no postcode, so HY_YB reads as an empty string.
        QCOMPARE(labels->rows().count(), 3);
        QCOMPARE(labels->rows().value(0, QStringLiteral("HY_XM")), QStringLiteral("张三"));
        QCOMPARE(labels->rows().value(0, QStringLiteral("HY_YB")), QString());

        TestEnvironment::loginAsAdministrator();
        QVERIFY(Openers::run(QStringLiteral("DataReport2")));
        auto *list = WindowRegistry::find<DataReport2>();
        QVERIFY(list && list->isVisible());
        QVERIFY(Kit::waitForWork(list));
        QCOMPARE(list->windowTitle(), QStringLiteral("列表打印"));
        // Row 1 is 李四, whose two telephone numbers come back as stored, with the slash.
        QCOMPARE(list->rows().value(1, QStringLiteral("HY_mobil")), QStringLiteral("13900001111"));
        QCOMPARE(list->rows().value(1, QStringLiteral("HY_DH")), QStringLiteral("021-6666/021-7777"));
    }

    void aMemberTableThatCannotBeReadIsReported()
    {
        TestEnvironment env;
        Db::Connection db = env.useLocalDatabase();
        // Without the company table the member rows cannot be read.
        Db::run(db, {QStringLiteral("drop table company"), {}});
        TestEnvironment::loginAsAdministrator();
        Openers::run(QStringLiteral("DataReport2"));
        QVERIFY(Kit::waitForWork(WindowRegistry::find<DataReport2>()));
        // The window closes after a failed read, and a critical message with its title gives the
        // read-failure text.
        QTRY_VERIFY(!WindowRegistry::isOpen<DataReport2>());
        QCOMPARE(env.messages().last().icon, Messages::Icon::Critical);
        QCOMPARE(env.messages().last().title, QStringLiteral("列表打印"));
        QVERIFY(env.messages().last().text.startsWith(QStringLiteral("读取数据失败")));
    }
};

QTEST_MAIN(TestMemberPrintouts)
#include "tst_memberprintouts.moc"
