/*
 * Defines the two fixed band layouts of the member printouts and reads the rows they print.
 * labels() and memberList() each build a static Band::Report on their first call and return a
 * reference to that same object on every later call. labelRows and listRows choose the columns and
 * pass them to read(). read() runs one select over the company table, newest HY_ID first, and
 * turns every cell into text as the rows stream in. On an invalid connection or a failed read it
 * returns nothing and leaves the reason in the caller's error string.
 */
#include "memberprintouts.h"

#include "shared/data/sessions/database.h"
#include "shared/data/sessions/rowreader.h"

namespace MemberPrintouts {
namespace {

using Band::Align;
using Band::Control;
using Band::Cut;
using Band::Font;
using Band::Kind;

constexpr Font bigBold{14.25, true};
constexpr Font twelve{12, false};
constexpr Font captionBold{9.75, true};

Control hLine(const char *name, int left, int top, int length)
{
    // A line carries its size in the fifth and sixth values. A horizontal line puts its length in
    // the fifth and zero in the sixth; vLine below swaps them, as the dotted Line1 and Line2 of
    // the labels do by hand.
    return {Kind::SolidLine, QLatin1String(name), left, top, length, 0};
}

Control vLine(const char *name, int left, int top, int length)
{
    return {Kind::SolidLine, QLatin1String(name), left, top, 0, length};
}

// Every member's `fields`, newest first.
std::optional<Band::Rows> read(Db::Connection db, const QStringList &fields, const Analysis::Progress &progress,
                               QString *error)
{
    // error is written through without a check, so callers must pass a real string; any text
    // already in it goes to Db::readFailure as the third argument.
    if (!db.isValid()) {
        *error = Db::readFailure(db, {}, *error);
        return std::nullopt;
    }
    Band::Rows rows;
    rows.fields = fields;
    // The field names go into the text unbound, so they must be column names: labelRows gives
    // select HY_ID, HY_XM, HY_DZ, HY_YB from company order by HY_ID desc.
    const QString sql = QStringLiteral("select %1 from company order by HY_ID desc").arg(fields.join(QStringLiteral(", ")));
    QStringList values;
    QString why;
    // A million members: each row made its text as it is read.
    const bool read = RowReader::eachRow(
        db, {sql, {}},
        [&](const QList<RowReader::Cell> &cells) {
            values.clear();
            for (const RowReader::Cell &cell : cells)
                values << cell.toString(); // an empty field prints as nothing
            rows.values << values;
            // Progress is reported only when a callback was given and the count reaches a whole
            // multiple of Analysis::progressStep; a table shorter than one step reports none.
            if (progress && rows.values.size() % Analysis::progressStep == 0)
                progress(rows.values.size());
        },
        &why);
    if (!read) {
        *error = Db::readFailure(db, why);
        return std::nullopt;
    }
    return rows;
}

} // namespace

const Band::Report &labels()
{
    // Text1 (HY_YB) is set to Cut::Never and Text2 (HY_DZ) to Cut::InMiddle, while the other boxes
    // take the defaults; Text3 and Text4 both print HY_XM, in different fonts and places.
    static const Band::Report report{
        QStringLiteral("标签打印"),
        5145,
        {1000, 0, 0, 0},
        Font{},
        {QStringLiteral("ReportHeader")},
        {QStringLiteral("PageHeader")},
        {QStringLiteral("Section1"),
         2025,
         {
             {Kind::TextBox, QStringLiteral("Text1"), 15, 0, 1695, 285, QStringLiteral("HY_YB"), bigBold, Align::Left, Cut::Never},
             {Kind::TextBox, QStringLiteral("Text2"), 60, 390, 5025, 285, QStringLiteral("HY_DZ"), twelve, Align::Left, Cut::InMiddle},
             {Kind::TextBox, QStringLiteral("Text4"), 360, 735, 4605, 345, QStringLiteral("HY_XM"), twelve},
             {Kind::TextBox, QStringLiteral("Text3"), 1845, 1200, 1695, 555, QStringLiteral("HY_XM"), bigBold},
             // Cut lines under and right of the label.
             {Kind::DottedLine, QStringLiteral("Line1"), 15, 1935, 4875, 0},
             {Kind::DottedLine, QStringLiteral("Line2"), 5102, 0, 0, 1770},
         }},
        {QStringLiteral("PageFooter")},
        {QStringLiteral("ReportFooter")},
    };
    return report;
}

const Band::Report &memberList()
{
    // The detail section repeats the header's vertical lines at the same lefts (30, 2955, 6360,
    // 7305, 9105, 11010), so the columns under each caption line up.
    static const Band::Report report{
        QStringLiteral("列表打印"),
        11070,
        {440, 440, 200, 0},
        Font{},
        {QStringLiteral("Section4")},
        {QStringLiteral("Section2"),
         375,
         {
             // The captions on one line, in one size.
             {Kind::Label, QStringLiteral("客户名称"), 990, 45, 1065, 300, QStringLiteral("客户名称"), captionBold},
             {Kind::Label, QStringLiteral("Label1"), 3750, 45, 1140, 300, QStringLiteral("客户地址"), captionBold},
             {Kind::Label, QStringLiteral("Label2"), 6600, 45, 615, 300, QStringLiteral("编号"), captionBold},
             {Kind::Label, QStringLiteral("Label3"), 7800, 45, 570, 300, QStringLiteral("电话"), captionBold},
             {Kind::Label, QStringLiteral("Label4"), 9600, 45, 615, 300, QStringLiteral("手机"), captionBold},
             hLine("Line9", 30, 15, 10980),
             hLine("Line8", 30, 360, 10995),
             vLine("Line10", 30, 15, 300),
             vLine("Line11", 2955, 30, 315),
             vLine("Line12", 6360, 0, 345),
             vLine("Line13", 7305, 30, 345),
             vLine("Line14", 9105, 30, 300),
             vLine("Line15", 11010, 30, 330),
         }},
        {QStringLiteral("Section1"),
         360,
         {
             {Kind::TextBox, QStringLiteral("Text1"), 75, 15, 2880, 285, QStringLiteral("HY_XM")},
             {Kind::TextBox, QStringLiteral("Text2"), 2985, 30, 3360, 285, QStringLiteral("HY_DZ"), {}, Align::Left, Cut::InMiddle},
             // Numbers are never cut.
             {Kind::TextBox, QStringLiteral("Text3"), 6360, 30, 960, 285, QStringLiteral("HY_NO"), {}, Align::Centre, Cut::Never},
             {Kind::TextBox, QStringLiteral("Text4"), 7320, 15, 1800, 300, QStringLiteral("HY_DH"), {}, Align::Centre, Cut::Never},
             {Kind::TextBox, QStringLiteral("Text5"), 9120, 30, 1875, 300, QStringLiteral("HY_mobil"), {}, Align::Centre, Cut::Never},
             hLine("Line1", 60, 330, 10980),
             vLine("Line6", 30, 0, 330),
             vLine("Line2", 2955, 0, 315),
             vLine("Line3", 6360, 0, 330),
             vLine("Line4", 7305, 0, 330),
             vLine("Line5", 9105, 0, 345),
             vLine("Line7", 11010, 0, 300),
         }},
        {QStringLiteral("Section3")},
        {QStringLiteral("Section5"), 30},
    };
    return report;
}

std::optional<Band::Rows> labelRows(Db::Connection db, const Analysis::Progress &progress, QString *error)
{
    return read(db, {QStringLiteral("HY_ID"), QStringLiteral("HY_XM"), QStringLiteral("HY_DZ"), QStringLiteral("HY_YB")},
                progress, error);
}

std::optional<Band::Rows> listRows(Db::Connection db, const Analysis::Progress &progress, QString *error)
{
    return read(db,
                {QStringLiteral("HY_XM"), QStringLiteral("HY_DZ"), QStringLiteral("HY_NO"), QStringLiteral("HY_DH"),
                 QStringLiteral("HY_Mobil")},
                progress, error);
}

} // namespace MemberPrintouts
