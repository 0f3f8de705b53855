#include "memberhistory.h"

#include "shared/data/sessions/database.h"
#include "shared/data/sessions/dbtrouble.h"
#include "shared/data/sessions/dialect.h"

#include <QSet>
#include <QSqlError>

namespace MemberHistory {

namespace {

Column number()
{
    return {QStringLiteral("序号"), 500, {}};
}

Column key(const char *field, int widthTwips = 10)
{
    return {QStringLiteral("id"), widthTwips, QLatin1String(field)};
}

// A number text up to this long is cut into all its pieces; from a longer
// one only the pieces up to `longestPiece` characters are taken, and a
// longer number is found as a range of the index (see rowsSql).
constexpr qsizetype longestCut = 96;
constexpr qsizetype longestPiece = 16;
// Beyond this the ranges would pass SQLite's count of selects in one
// statement (500): such a text is scanned for.
constexpr qsizetype longestRanged = 400;

// A few lengths of statement, each prepared once: the last value repeated
// (`width` values at a time) up to a power of two of them, or for ranges a
// multiple of 32, which stays within that count.
void padded(QVariantList &values, qsizetype width = 1)
{
    qsizetype size = 16;
    while (size < values.size() / width)
        size = width == 1 ? size * 2 : size + 32;
    while (!values.isEmpty() && values.size() < size * width)
        values << values.mid(values.size() - width);
}

QString pieceOf(const QList<uint> &characters, qsizetype from, qsizetype length)
{
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(characters.constData() + from), length);
}

// Every piece of a text up to `longest` characters, each once: the numbers a
// call may have for the text to contain its number. Whole characters, never
// half of one.
QVariantList piecesOf(const QList<uint> &characters, qsizetype longest)
{
    QSet<QString> seen;
    QVariantList pieces;
    for (qsizetype from = 0; from < characters.size(); ++from) {
        for (qsizetype length = 1; length <= longest && from + length <= characters.size(); ++length) {
            const QString piece = pieceOf(characters, from, length);
            if (!seen.contains(piece)) {
                seen.insert(piece);
                pieces << piece;
            }
        }
    }
    padded(pieces);
    return pieces;
}

// For each place of a text, the bounds that hold every number longer than
// `longest` beginning there: such a number begins with the text's next
// longest + 1 characters and is no greater than the rest of the text, in
// the index's order as in any order that puts a text after its beginnings.
QVariantList rangesOf(const QList<uint> &characters, qsizetype longest)
{
    QVariantList bounds;
    for (qsizetype from = 0; from + longest < characters.size(); ++from)
        bounds << pieceOf(characters, from, longest + 1) << pieceOf(characters, from, characters.size() - from);
    padded(bounds, 2);
    return bounds;
}

QString marks(qsizetype count)
{
    QString text(2 * count - 1, QLatin1Char(','));
    for (qsizetype i = 0; i < text.size(); i += 2)
        text[i] = QLatin1Char('?');
    return text;
}

// The statement of a tab's rows: its fields in column order, from its table,
// for one member. The call log has no member key: its rows are those whose
// number the member's numbers contain (`match`, see phoneText()), found by
// the call log's index of numbers among the pieces of that text, and for a
// long text by ranges of that index.
BoundSql rowsSql(const Dialect &dialect, const TabDef &def, const QVariant &match)
{
    QStringList fields;
    for (const Column &c : def.columns) {
        if (!c.field.isEmpty())
            fields << c.field;
    }
    const QString select = QStringLiteral("select %1 from %2 where ").arg(fields.join(QStringLiteral(", ")), def.table);
    const QString order = QStringLiteral(" order by %1 desc").arg(def.columns.last().field);
    if (def.tab != Tab::Calls)
        return {select + QStringLiteral("companyid = ?") + order, {match}};
    // The database compares numbers without regard to case: the text is the judge.
    const QString contained = dialect.contains(QStringLiteral("?"), QStringLiteral("CallerID"));
    const QList<uint> characters = match.toString().toUcs4();
    if (characters.size() > longestRanged)
        return {select + QStringLiteral("CallerID <> '' and ") + contained + order, {match}};
    const qsizetype longest = characters.size() > longestCut ? longestPiece : characters.size();
    QVariantList values = piecesOf(characters, longest);
    if (values.isEmpty())
        return {select + QStringLiteral("1 = 0") + order, {}};
    QString found = QStringLiteral("CallerID in (%1)").arg(marks(values.size()));
    const QVariantList bounds = rangesOf(characters, longest);
    if (!bounds.isEmpty()) {
        // Each range a search of the index of its own: in one condition with
        // the list, the engines would read every call instead.
        QStringList keys = {QStringLiteral("select ID from %1 where ").arg(def.table) + found};
        for (qsizetype i = 0; i < bounds.size(); i += 2)
            keys << QStringLiteral("select ID from %1 where CallerID between ? and ?").arg(def.table);
        found = QStringLiteral("ID in (%1)").arg(keys.join(QStringLiteral(" union all ")));
        values << bounds;
    }
    values << match;
    return {select + found + QStringLiteral(" and ") + contained + order, values};
}

} // namespace

const QList<TabDef> &tabs()
{
    static const QList<TabDef> all = {
        {Tab::Lines,
         QStringLiteral("消费明细"),
         QStringLiteral("SalesMX"),
         {number(),
          {QStringLiteral("销售日期"), 1200, QStringLiteral("salesdate")},
          {QStringLiteral("产品"), 1500, QStringLiteral("productname")},
          {QStringLiteral("单价"), 700, QStringLiteral("price")},
          {QStringLiteral("数量"), 700, QStringLiteral("num")},
          {QStringLiteral("使用积分"), 1000, QStringLiteral("jifen")},
          key("id")}},
        {Tab::Sales,
         QStringLiteral("消费记录"),
         QStringLiteral("sales"),
         {number(),
          {QStringLiteral("销售日期"), 1200, QStringLiteral("Sal_date")},
          {QStringLiteral("消费单号"), 1500, QStringLiteral("Sal_NO")},
          {QStringLiteral("市场价"), 800, QStringLiteral("Sal_ZJE")},
          {QStringLiteral("优惠价"), 800, QStringLiteral("Sal_SKJE")},
          {QStringLiteral("折后价"), 800, QStringLiteral("Sal_ZHJE")},
          {QStringLiteral("使用积分"), 1000, QStringLiteral("field1")},
          {QStringLiteral("次数"), 600, QStringLiteral("Sal_CS")},
          {QStringLiteral("备注"), 1500, QStringLiteral("Sal_BZ")},
          {QStringLiteral("操作者"), 900, QStringLiteral("sal_CZZ")},
          {QStringLiteral("自定义2"), 800, QStringLiteral("field2")},
          key("Sal_ID")}},
        {Tab::Interactions,
         QStringLiteral("交往记录"),
         QStringLiteral("KH_ACT"),
         {number(),
          {QStringLiteral("交往时间"), 2200, QStringLiteral("BeginTime")},
          {QStringLiteral("交往类型"), 1200, QStringLiteral("ActionType")},
          {QStringLiteral("联系人"), 1000, QStringLiteral("Action_Connect")},
          {QStringLiteral("细节"), 2000, QStringLiteral("Action_Discription")},
          {QStringLiteral("操作者"), 900, QStringLiteral("action_CZZ")},
          {QStringLiteral("自定义字段1"), 1200, QStringLiteral("field1")},
          {QStringLiteral("自定义字段2"), 1200, QStringLiteral("field2")},
          key("id", 1100)}},
        {Tab::Recharges,
         QStringLiteral("充值记录"),
         QStringLiteral("charge"),
         {number(),
          {QStringLiteral("充值日期"), 1300, QStringLiteral("chr_time")},
          {QStringLiteral("卡类型"), 1000, QStringLiteral("HY_KLX")},
          {QStringLiteral("充值"), 800, QStringLiteral("chr_JE")},
          {QStringLiteral("送值"), 800, QStringLiteral("chr_SJE")},
          {QStringLiteral("充次数"), 800, QStringLiteral("Chr_times")},
          {QStringLiteral("送次数"), 800, QStringLiteral("Chr_Stimes")},
          {QStringLiteral("备注"), 2000, QStringLiteral("description")},
          {QStringLiteral("到期时间"), 1300, QStringLiteral("DQtime")},
          {QStringLiteral("操作者"), 1000, QStringLiteral("Chr_CZZ")},
          key("ID")}},
        {Tab::Feedback,
         QStringLiteral("服务记录"),
         QStringLiteral("service"),
         {number(),
          {QStringLiteral("反馈时间"), 2200, QStringLiteral("service_Begintime")},
          {QStringLiteral("反馈类型"), 1000, QStringLiteral("service_type")},
          {QStringLiteral("是否结束"), 1000, QStringLiteral("service_end")},
          {QStringLiteral("结束时间"), 1500, QStringLiteral("service_endtime")},
          {QStringLiteral("细节"), 3000, QStringLiteral("description")},
          key("id")}},
        {Tab::Calls,
         QStringLiteral("来电记录"),
         QStringLiteral("CL_Cidlist"),
         {number(),
          {QStringLiteral("来电时间"), 2200, QStringLiteral("DateTime")},
          {QStringLiteral("来电号码"), 1500, QStringLiteral("CallerID")},
          {QStringLiteral("对方姓名"), 800, QStringLiteral("UserNO")},
          {QStringLiteral("来电内容"), 3000, QStringLiteral("Contant")},
          {QStringLiteral("录音文件"), 1500, QStringLiteral("WavFile")},
          key("ID", 0)}},
    };
    return all;
}

const TabDef &tab(Tab which)
{
    return tabs().at(int(which));
}

BoundSql statement(const Dialect &dialect, Tab which, const QVariant &match)
{
    return rowsSql(dialect, tab(which), match);
}

QString phoneText(const QString &phone, const QString &mobile)
{
    QString text;
    for (const QString &number : {phone, mobile}) {
        if (!number.isEmpty())
            text += number + QLatin1Char('*');
    }
    return text;
}

std::optional<QList<QVariantList>> rows(Db::Connection db, Tab which, qint64 memberId, QString *error)
{
    const auto failed = [&](const Db::Query &q) {
        if (error)
            *error = Db::readFailure(db, DbTrouble::said(q.lastError()));
        return std::nullopt;
    };
    if (!db.isValid())
        return failed(Db::Query());
    const TabDef &def = tab(which);
    QVariant match = memberId;
    if (which == Tab::Calls) {
        Db::Query member(db);
        if (!member.exec({QStringLiteral("select HY_DH, HY_Mobil from company where HY_ID = ?"), {memberId}}))
            return failed(member);
        match = member.next() ? phoneText(member.value(0).toString(), member.value(1).toString()) : QString();
    }
    Db::Query q(db);
    if (!q.exec(rowsSql(Dialect::of(db), def, match)))
        return failed(q);
    QList<QVariantList> out;
    const int fields = int(def.columns.size()) - 1;
    while (q.next()) {
        QVariantList row;
        row.reserve(fields);
        for (int i = 0; i < fields; ++i)
            row << q.value(i);
        out << row;
    }
    return out;
}

} // namespace MemberHistory
