/*
 * Builds the plain text of a receipt from a Receipt::Data: text() for a new consumption,
 * editedText() for an edited one. Both start with title() and the time from timeText(), then the
 * member lines, the line table from lineRows() and the shop's texts from closing(). Table columns
 * are padded by display width from TextWidth, not by character count, so Chinese names line up in
 * a fixed-pitch font. A missing shop drops the title and the closing texts, and text() shows
 * placeholders for a missing member.
 */
#include "receipt.h"

#include "textwidth.h"

#include "shared/data/values/conversions.h"

#include <QLocale>

namespace Receipt {

namespace {

// 36 dashes: the product, quantity and price columns take 19, 7 and 7 columns with their blanks,
// which leaves three columns for the points before the rule ends.
const QString rule = QString(36, QLatin1Char('-'));

// The text without its blanks at both ends, then blanks up to the column
// `width` + 1 wide; nothing after a text as wide as the column or wider.
QString padded(const QString &text, int width)
{
    const QString t = text.trimmed();
    const int used = TextWidth::CheckStringLength(t);
    // For example, "Tea" in a column of 6 uses 3 and gets 4 blanks, 7 columns in all, so one blank
    // separates it from the next column; a text 7 wide gets no blank and pushes the next column to
    // the right.
    return used <= width ? t + QString(width + 1 - used, QLatin1Char(' ')) : t;
}

} // namespace

QString timeText(const QDateTime &moment)
{
    // The locale's long time form, without the time zone it may name.
    QString format = QLocale().timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    // Trimming drops the blank that the removed zone leaves behind, so "HH:mm:ss t" becomes
    // "HH:mm:ss".
    return Convert::shortDate(moment.date()) + QLatin1Char(' ') + QLocale().toString(moment.time(), format.trimmed());
}

namespace {

QString title(const Data &data)
{
    return data.shop ? QStringLiteral("       ") + data.shop->name + QStringLiteral("\n\n") : QString();
}

// The column heads, the lines between two rules.
QString lineRows(const Data &data)
{
    QString out = QStringLiteral("  消费产品   ") + QStringLiteral("   数量 ") + QStringLiteral("    单价")
                  + QStringLiteral("  使用积分") + QLatin1Char('\n');
    out += rule + QLatin1Char('\n');
    for (const Line &line : data.lines)
        out += padded(line.product, 18) + padded(line.quantity, 6) + padded(line.price, 6) + line.points + QLatin1Char('\n');
    out += rule + QLatin1Char('\n');
    return out;
}

// The shop's closing texts, those that are not blank.
QString closing(const Data &data)
{
    QString out;
    if (data.shop) {
        // The leading line feed leaves an empty line after the totals; closing2 gets no line feed
        // of its own.
        if (!data.shop->closing1.trimmed().isEmpty())
            out += QLatin1Char('\n') + data.shop->closing1 + QLatin1Char('\n');
        if (!data.shop->closing2.trimmed().isEmpty())
            out += data.shop->closing2;
    }
    return out;
}

} // namespace

QString text(const Data &data)
{
    QString out = title(data);
    out += QStringLiteral("消费时间：") + timeText(data.time) + QLatin1Char('\n');
    out += QStringLiteral("消费单号：") + data.number + QLatin1Char('\n');
    out += QStringLiteral("会员编号：") + data.memberNumber + QLatin1Char('\n');
    out += QStringLiteral("会员姓名：") + data.memberName + QLatin1Char('\n');
    if (data.member) {
        out += QStringLiteral("会员电话：") + data.member->mobile + QLatin1Char(' ') + data.member->phones + QLatin1Char('\n');
        out += QStringLiteral("会员地址：") + TextWidth::changLine(data.member->address) + QStringLiteral("\n\n");
    } else {
        out += QStringLiteral("会员电话：#\n");
        out += QStringLiteral("会员地址：$\n\n");
    }
    out += lineRows(data);
    out += QStringLiteral("总计：") + data.total + QStringLiteral(" 元    折后金额： ") + data.discounted
           + QStringLiteral(" 元 ") + QLatin1Char('\n');
    if (!data.charged.isEmpty())
        out += data.charged + QLatin1Char('\n');
    if (data.member)
        out += QStringLiteral("帐户余额：") + data.member->balance + QStringLiteral(" 元  可用积分： ") + data.member->points
               + QStringLiteral(" \n");
    return out + closing(data);
}

QString editedText(const Data &data)
{
    QString out = title(data);
    out += QStringLiteral("消费时间：") + timeText(data.time) + QLatin1Char('\n');
    out += QStringLiteral("会员编号：") + data.memberNumber + QLatin1Char('\n');
    out += QStringLiteral("会员姓名：") + data.memberName + QStringLiteral("\n\n");
    out += lineRows(data);
    // No line feed here, so without closing1 the shop's closing2 continues this line.
    out += QStringLiteral("总计：") + data.total + QStringLiteral(" 元     折后金额: ") + data.discounted
           + QStringLiteral(" 元 ");
    return out + closing(data);
}

} // namespace Receipt
