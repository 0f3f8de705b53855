// The receipt: its text to the character for the cases that shape it, and
// the printout, checked as a PDF: the text, the font and its size.

#include "pdfreceipts.h"

#include "sales/receipt.h"
#include "sales/receiptprinter.h"

#include "shared/ui/appsetup.h"

#include <QApplication>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

Receipt::Data sample()
{
    // Starts from a default Data and fills every part that the receipt text prints. Each test
    // changes one field of this complete baseline and compares the result to the character.
    Receipt::Data d;
    // The shop gives the title and the two closing texts. Variant 3 resets this optional, which
    // removes the title, the blank line after it and both closings.
    d.shop = Receipt::Shop{QStringLiteral("澄岚咖啡"), QStringLiteral("谢谢惠顾"), QStringLiteral("欢迎再来")};
    // A fixed time keeps the text comparable to the character. The expected texts show it with the
    // month and day unpadded and the time padded to two digits.
    d.time = QDateTime(QDate(2026, 5, 31), QTime(9, 7, 2));
    d.number = QStringLiteral("XF260531-0005");
    d.memberNumber = QStringLiteral("A001");
    d.memberName = QStringLiteral("张三");
    // One sale line holds the product, quantity, price and points used. In the text it becomes the
    // row at index 11.
    d.lines = {{QStringLiteral("咖啡"), QStringLiteral("3"), QStringLiteral("12"), QStringLiteral("5")}};
    // The member values are mobile, landline, address, balance and points. Variant 4 resets this
    // optional to model a member row that could not be read.
    d.member = Receipt::Member{QStringLiteral("13800001111"), QStringLiteral("0571-1"), QStringLiteral("杭州"),
                               QStringLiteral("74"), QStringLiteral("87")};
    // The total and the discounted amount are text and are printed as given, e.g. "36 元" and "
    // 25.5 元 ".
    d.total = QStringLiteral("36");
    d.discounted = QStringLiteral("25.5");
    return d;
}

QStringList linesOf(const QString &text)
{
    return text.split(QLatin1Char('\n'));
}


} // namespace

class TestReceipt : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Set before AppSetup::initialise, so the setup runs under a Chinese default locale. The
        // expected texts below are written for that locale.
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
        AppSetup::initialise(*qApp);
    }

    // The product is padded to 19 display columns, where a CJK character takes two and an ASCII
    // one takes one. The quantity and the price are then each padded to 7 characters, followed by
    // the points. A field already at or past its width gets no blank: ten CJK characters are 20
    // columns, so "10" follows directly.
    void productRowsArePaddedByDisplayWidth_data()
    {
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("row");
        QTest::newRow("four characters: 11 blanks") << "精品咖啡" << "1" << "12.5"
                                                    << "精品咖啡           1      12.5   5";
        QTest::newRow("ten characters: none") << "一二三四五六七八九十" << "10" << "8"
                                              << "一二三四五六七八九十10     8      5";
        QTest::newRow("18 columns: one blank") << "abcdefghijklmnopqr" << "1234567" << "1234567"
                                               << "abcdefghijklmnopqr 12345671234567" "5";
        // Each box is trimmed before padding. "  tea " becomes "tea" plus 16 blanks (3 + 16 = 19),
        // and " 2 " becomes "2" plus 6 blanks.
        QTest::newRow("trimmed first") << "  tea " << " 2 " << "3" << "tea                2      3      5";
        // '#' and '$' pass through unchanged. They count one column each, so 2 + 4 + 13 blanks =
        // 19.
        QTest::newRow("# and $ stay") << "#$咖啡" << "1" << "1" << "#$咖啡             1      1      5";
    }
    void productRowsArePaddedByDisplayWidth()
    {
        QFETCH(QString, product);
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        QFETCH(QString, row);
        Receipt::Data d = sample();
        d.lines = {{product, quantity, price, QStringLiteral("5")}};
        // Index 11 is the first product row. Before it come the title, a blank line, time, number,
        // member number, member name, phone, address, a blank line, the column header and a rule.
        QCOMPARE(linesOf(Receipt::text(d)).value(11), row);
    }

    // The label takes at most 11 address characters on its line, and the rest go on the next line.
    // When nothing remains, no extra line is added, so the blank line and the header follow at
    // once.
    void addressBreaksAfterElevenCharacters_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("15 characters: 11 and 4") << "浙江省杭州市西湖区文三路一二三"
                                                 << QStringList{"会员地址：浙江省杭州市西湖区文三", "路一二三", ""};
        QTest::newRow("11 characters: one line") << "浙江省杭州市西湖区文三" << QStringList{"会员地址：浙江省杭州市西湖区文三", "", "  消费产品      数量     单价  使用积分"};
        // An empty address still prints its label on a line of its own.
        QTest::newRow("none") << "" << QStringList{"会员地址：", "", "  消费产品      数量     单价  使用积分"};
    }
    void addressBreaksAfterElevenCharacters()
    {
        QFETCH(QString, address);
        QFETCH(QStringList, lines);
        Receipt::Data d = sample();
        d.member->address = address;
        // Index 7 is the address row. The comparison takes as many rows from there as the expected
        // list holds.
        QCOMPARE(linesOf(Receipt::text(d)).mid(7, lines.size()), lines);
    }

    void shopTextsAndMember_data()
    {
        QTest::addColumn<int>("variant");
        QTest::addColumn<QString>("head");
        QTest::addColumn<QString>("tail");
        // With a shop, the title is indented by seven blanks and followed by a blank line. Below
        // the balance row, a blank line precedes the two closing texts.
        QTest::newRow("both closing texts")
            << 0 << "       澄岚咖啡\n\n消费时间："
            << "总计：36 元    折后金额： 25.5 元 \n帐户余额：74 元  可用积分： 87 \n\n谢谢惠顾\n欢迎再来";
        // With only the second closing text, no blank line precedes it.
        QTest::newRow("only the second") << 1 << "       澄岚咖啡\n\n消费时间："
                                         << "帐户余额：74 元  可用积分： 87 \n欢迎再来";
        QTest::newRow("only the first") << 2 << "       澄岚咖啡\n\n消费时间："
                                        << "帐户余额：74 元  可用积分： 87 \n\n谢谢惠顾\n";
        // Without a shop row the text opens directly at the time line. It ends with the balance
        // row and its newline, with no closing texts.
        QTest::newRow("no settings row") << 3 << "消费时间：2026/5/31 09:07:02\n消费单号：XF260531-0005\n会员编号：A001\n"
                                         << "总计：36 元    折后金额： 25.5 元 \n帐户余额：74 元  可用积分： 87 \n";
        // With no member row, the phone and address rows print '#' and '$' where the values would
        // go. The balance row is dropped, so the totals line is followed directly by the blank
        // line and the closings.
        QTest::newRow("member row unread: placeholders, no balance")
            << 4 << "       澄岚咖啡\n\n消费时间："
            << "会员电话：#\n会员地址：$\n\n" "  消费产品      数量     单价  使用积分\n"
               "------------------------------------\n"
               "咖啡               3      12     5\n"
               "------------------------------------\n"
               "总计：36 元    折后金额： 25.5 元 \n\n谢谢惠顾\n欢迎再来";
        // The blank that separates mobile from landline stays even when the mobile is empty, so
        // the landline is preceded by one blank.
        QTest::newRow("no mobile: the blank stays") << 5 << "       澄岚咖啡\n\n消费时间："
                                                    << "会员电话： 0571-1\n会员地址：杭州\n\n";
        // With no sale lines, the rule under the header and the rule above the totals end up on
        // adjacent lines.
        QTest::newRow("no lines: two rules together")
            << 6 << "       澄岚咖啡\n\n消费时间："
            << "------------------------------------\n------------------------------------\n总计：36 元";
        QTest::newRow("# and $ in the names stay") << 7 << "       #澄岚$\n\n消费时间："
                                                   << "会员姓名：张#$\n会员电话：13800001111 0571-1\n会员地址：杭州\n";
        // Closing texts made only of blanks count as absent. The text then ends after the balance
        // row, as it does without a shop.
        QTest::newRow("blank closing texts are left out") << 8 << "       澄岚咖啡\n\n消费时间："
                                                          << "帐户余额：74 元  可用积分： 87 \n";
        // The charged line is placed between the totals and the balance row.
        QTest::newRow("what was charged after the totals")
            << 9 << "       澄岚咖啡\n\n消费时间："
            << "总计：36 元    折后金额： 25.5 元 \n本次扣卡 26 元，扣积分 15\n帐户余额：74 元  可用积分： 87 \n\n谢谢惠顾\n欢迎再来";
    }
    void shopTextsAndMember()
    {
        QFETCH(int, variant);
        QFETCH(QString, head);
        QFETCH(QString, tail);
        Receipt::Data d = sample();
        switch (variant) {
        case 1: d.shop->closing1.clear(); break;
        case 2: d.shop->closing2.clear(); break;
        case 3: d.shop.reset(); break;
        case 4: d.member.reset(); break;
        case 5: d.member->mobile.clear(); break;
        case 6: d.lines.clear(); break;
        case 7:
            d.shop->name = QStringLiteral("#澄岚$");
            d.memberName = QStringLiteral("张#$");
            break;
        case 8:
            d.shop->closing1 = QStringLiteral("  ");
            d.shop->closing2 = QStringLiteral(" ");
            break;
        case 9: d.charged = QStringLiteral("本次扣卡 26 元，扣积分 15"); break;
        }
        const QString text = Receipt::text(d);
        QVERIFY2(text.startsWith(head), qPrintable(text));
        // Only for these variants is the tail known to end the text. The others check containment,
        // because sample text follows the changed part.
        if (variant == 0 || variant == 1 || variant == 3 || variant == 4 || variant == 8 || variant == 9)
            QVERIFY2(text.endsWith(tail), qPrintable(text));
        else
            QVERIFY2(text.contains(tail), qPrintable(text));
        // Every variant must separate lines with '\n' alone.
        QVERIFY(!text.contains(QLatin1Char('\r')));
    }

    // editedText has its own layout. It has no receipt number, phone, address or balance rows. The
    // totals line has five blanks and an ASCII colon before the discounted amount, and no blank
    // line comes before the closing texts.
    void editedReceipt_data()
    {
        QTest::addColumn<bool>("withShop");
        QTest::addColumn<QString>("expected");
        QTest::newRow("with the shop's texts")
            << true
            << "       澄岚咖啡\n\n消费时间：2026/5/31 09:07:02\n会员编号：A001\n会员姓名：张三\n\n"
               "  消费产品      数量     单价  使用积分\n"
               "------------------------------------\n"
               "咖啡               3      12     5\n"
               "------------------------------------\n"
               "总计：36 元     折后金额: 25.5 元 \n谢谢惠顾\n欢迎再来";
        QTest::newRow("no settings row: no title, no closing")
            << false
            << "消费时间：2026/5/31 09:07:02\n会员编号：A001\n会员姓名：张三\n\n"
               "  消费产品      数量     单价  使用积分\n"
               "------------------------------------\n"
               "咖啡               3      12     5\n"
               "------------------------------------\n"
               "总计：36 元     折后金额: 25.5 元 ";
    }
    void editedReceipt()
    {
        QFETCH(bool, withShop);
        QFETCH(QString, expected);
        Receipt::Data d = sample();
        if (!withShop)
            d.shop.reset();
        // Setting charged shows that editedText leaves it out, because neither expected text holds
        // a charged line.
        d.charged = QStringLiteral("本次扣卡 26 元"); // the editor charges nothing
        // The member's phone, address and balance are no part of it.
        QCOMPARE(Receipt::editedText(d), expected);
    }

    void printedColumnsLineUp()
    {
        QTemporaryDir dir;
        // Judging by its use, file(n) names the n-th printout made while this object exists, and
        // printed() lists them.
        PdfReceipts printer(dir.path());
        Receipt::Data d = sample();
        // Names of 2 CJK, 4 CJK and 3 ASCII characters differ in display width. The quantities are
        // distinct numbers, so each box can be found by its text.
        d.lines = {{QStringLiteral("咖啡"), QStringLiteral("31"), QStringLiteral("12"), QStringLiteral("5")},
                   {QStringLiteral("精品绿茶"), QStringLiteral("52"), QStringLiteral("8"), QStringLiteral("1")},
                   {QStringLiteral("tea"), QStringLiteral("73"), QStringLiteral("6"), QStringLiteral("2")}};
        // The font size is passed as text, as the shop stores it.
        ReceiptPrinter::print(Receipt::text(d), QStringLiteral("10"));
        // pdftotext -bbox gives each word with its xMin, yMin, xMax and yMax. Empty output is
        // taken to mean the tool is missing.
        const QString boxes = PdfReceipts::tool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), printer.file(1), QStringLiteral("-")});
        if (boxes.isEmpty())
            QSKIP("pdftotext is not installed");
        // Returns the left edge of the first word exactly equal to the given text, or -1 when
        // there is none. A missing quantity therefore fails the check that the value is above 0.
        auto left = [&boxes](const char *word) {
            const QRegularExpression re(QStringLiteral("xMin=\"([0-9.]+)\"[^>]*>%1<").arg(QLatin1String(word)));
            const auto m = re.match(boxes);
            return m.hasMatch() ? m.captured(1).toDouble() : -1.0;
        };
        // Whatever the width of the names before them, the quantities start in one column.
        const double first = left("31");
        QVERIFY2(first > 0, qPrintable(boxes));
        // Half a point of tolerance absorbs rounding in the reported coordinates.
        QVERIFY2(qAbs(left("52") - first) < 0.5, qPrintable(boxes));
        QVERIFY2(qAbs(left("73") - first) < 0.5, qPrintable(boxes));
    }

    void printsInSongtiAtTheShopsSize()
    {
        QTemporaryDir dir;
        PdfReceipts printer(dir.path());
        const QString text = Receipt::text(sample());
        ReceiptPrinter::print(text, QStringLiteral("12"));
        ReceiptPrinter::print(text, QStringLiteral("24"));
        ReceiptPrinter::print(text, QStringLiteral("大"));
        QCOMPARE(printer.printed().size(), 3);

        const QString pdf = PdfReceipts::tool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), printer.file(1), QStringLiteral("-")});
        if (pdf.isEmpty())
            QSKIP("pdftotext is not installed");
        for (const char *expected : {"澄岚咖啡", "会员编号：A001", "会员电话：13800001111 0571-1", "咖啡", "总计：36 元",
                                     "帐户余额：74 元", "谢谢惠顾", "欢迎再来"})
            QVERIFY2(pdf.contains(QString::fromUtf8(expected)), expected);

        // A fixed-pitch Chinese font stands in for "宋体" and is embedded.
        const QString fonts = PdfReceipts::tool(QStringLiteral("pdffonts"), {printer.file(1)});
        // Any of three monospaced CJK fonts is accepted, since which one is embedded depends on
        // the fonts installed.
        QVERIFY2(fonts.contains(QLatin1String("WenQuanYiMicroHeiMono")) || fonts.contains(QLatin1String("NotoSansMonoCJK"))
                     || fonts.contains(QLatin1String("SimSun")),
                 qPrintable(fonts));

        // Twice the size, twice the height of a line.
        auto lineHeight = [](const QString &file) {
            const QString boxes = PdfReceipts::tool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
            // The member-number row holds no blank, so pdftotext reports it as one word. yMax
            // minus yMin gives the height of its line.
            const QRegularExpression word(QStringLiteral("yMin=\"([0-9.]+)\" xMax=\"[0-9.]+\" yMax=\"([0-9.]+)\">会员编号：A001<"));
            const auto m = word.match(boxes);
            return m.hasMatch() ? m.captured(2).toDouble() - m.captured(1).toDouble() : 0.0;
        };
        const double at12 = lineHeight(printer.file(1));
        const double at24 = lineHeight(printer.file(2));
        QVERIFY(at12 > 0);
        // The 24-point line must be within 0.1 of twice the 12-point one, which allows for
        // rounding in font metrics.
        QVERIFY2(qAbs(at24 / at12 - 2.0) < 0.1, qPrintable(QStringLiteral("%1 %2").arg(at12).arg(at24)));
        // A size that is no size leaves the printer's own.
        QVERIFY(lineHeight(printer.file(3)) > 0);
    }
};

QTEST_MAIN(TestReceipt)
#include "tst_receipt.moc"
