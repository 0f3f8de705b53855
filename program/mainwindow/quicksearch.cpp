#include "quicksearch.h"

#include "listqueries.h"

#include "shared/data/state/appstate.h"
#include "shared/data/values/conversions.h"
#include "shared/data/sessions/database.h"
#include "shared/data/sessions/dialect.h"
#include "shared/data/schema/schema.h"
#include "shared/data/names/textmatch.h"

#include <QList>

namespace QuickSearch {
namespace {

enum class Kind {
    Text,
    Date,
    Number,      // compared as a whole number, as the stored value rounds
    StoredNumber // compared as the number stored
};
enum class Operator { Like, NotLike, Equal, NotEqual, From, To };

struct Field
{
    const char *caption;
    const char *column;
    Kind kind = Kind::Text;
};

const QList<Field> &fields(ListMode mode)
{
    static const QList<Field> members = {
        {"会员编号", "HY_NO"},   {"会员姓名", "HY_XM"},  {"会员地址", "HY_DZ"},
        {"电话", "HY_DH"},       {"手机", "HY_Mobil"},   {"email", "HY_email"},
        {"会员类别", "HY_LB"},   {"卡类型", "HY_KLX"},   {"到期日期", "HY_DQRQ", Kind::Date},
        {"证件号", "HY_ZJH"},    {"操作者", "HY_CZZ"},
    };
    static const QList<Field> interactions = {
        {"会员姓名", "a.HY_XM"},         {"联系人", "b.Action_Connect"}, {"交往类型", "b.ActionType"},
        {"开始时间", "b.BeginTime", Kind::Date}, {"优先级", "b.action_Class"}, {"交往细节", "b.Action_Discription"},
        {"交往地点", "b.field1"},        {"自定义字段2", "b.field2"},    {"自定义字段3", "b.field3"},
        {"自定义字段4", "b.field4"},     {"操作者", "b.action_CZZ"},
    };
    static const QList<Field> pointsExchanges = {
        {"兑换奖品", "b.chance_title"}, {"会员姓名", "a.HY_XM"},
        {"消耗积分", "b.Chance_No", Kind::Number}, {"兑换时间", "b.createtime", Kind::Date},
        {"备注", "b.description"},      {"操作者", "b.chance_CZZ"},
    };
    static const QList<Field> sales = {
        {"消费日期", "b.Sal_Date", Kind::Date}, {"会员姓名", "a.HY_XM"},
        {"消费单号", "b.Sal_NO"},               {"总金额", "b.Sal_ZJE", Kind::Number},
        {"折后金额", "b.Sal_ZHJE", Kind::Number}, {"消费次数", "b.Sal_CS", Kind::Number},
        {"优惠金额", "b.Sal_SKJE", Kind::Number}, {"备注", "b.Sal_BZ"},
        {"使用积分", "b.field1", Kind::StoredNumber}, {"自定义字段2", "b.field2"},
        {"操作者", "b.sal_CZZ"},
    };
    static const QList<Field> feedback = {
        {"会员姓名", "a.HY_XM"},       {"相关产品", "b.service_product"},
        {"反馈类型", "b.service_type"}, {"反馈日期", "b.service_Begintime", Kind::Date},
        {"是否完成", "b.service_end"},  {"完成日期", "b.service_endtime", Kind::Date},
        {"反馈内容", "b.description"},  {"服务地点", "b.field1"},
        {"自定义字段2", "b.field2"},    {"自定义字段3", "b.field3"},
        {"自定义字段4", "b.field4"},    {"操作者", "b.service_CZZ"},
    };
    switch (mode) {
    case ListMode::Members: return members;
    case ListMode::Interactions: return interactions;
    case ListMode::PointsExchanges: return pointsExchanges;
    case ListMode::Sales: return sales;
    case ListMode::Feedback: return feedback;
    }
    return members;
}

std::optional<Field> fieldOf(ListMode mode, const QString &caption)
{
    for (const Field &f : fields(mode)) {
        if (QString::fromUtf8(f.caption) == caption)
            return f;
    }
    // The member list searches its remarks for any other caption.
    if (mode == ListMode::Members)
        return Field{"备注", "HY_BZ"};
    return std::nullopt;
}

std::optional<Operator> operatorOf(const QString &caption)
{
    const QStringList captions = operatorCaptions();
    const int i = captions.indexOf(caption);
    if (i < 0)
        return std::nullopt;
    return Operator(i);
}

const BoundSql nothing{QStringLiteral("1=0"), {}};

// The table of a field's column: the list's own, or, for "a.", the members'.
QString tableOf(ListMode mode, const QString &column)
{
    return column.startsWith(QLatin1String("a.")) ? ListQueries::table(ListMode::Members) : ListQueries::table(mode);
}

// Whether an index begins with a field's column.
bool indexed(ListMode mode, const QString &column)
{
    const qsizetype dot = column.indexOf(QLatin1Char('.'));
    return Schema::leadsAnIndex(tableOf(mode, column), column.mid(dot + 1));
}

BoundSql textCondition(const QString &column, Operator op, const QString &value)
{
    const Dialect &dialect = Dialect::of(Db::inUse());
    switch (op) {
    case Operator::Like: return TextMatch::contains(dialect, column, value);
    case Operator::NotLike: return TextMatch::lacks(dialect, column, value);
    case Operator::Equal: return TextMatch::equal(dialect, column, value);
    case Operator::NotEqual: return TextMatch::differs(dialect, column, value);
    case Operator::From: return TextMatch::atLeast(dialect, column, value);
    case Operator::To: return TextMatch::atMost(dialect, column, value);
    }
    return nothing;
}

// Dates are stored as ISO text ("2026-05-31" or "2026-05-31 18:30:00"), which
// sorts as the moments do; a stored text that is no date matches nothing. A
// day is the half-open range from its start to the next day's: "等于" finds
// the whole day whatever the time, "以...结束" takes the end day in.
BoundSql dateCondition(const QString &column, Operator op, const QDate &day)
{
    const Dialect &dialect = Dialect::of(Db::inUse());
    const QString isDate = dialect.startsWithIsoDate(column);
    const QString start = Convert::isoDate(day);
    const QString end = Convert::isoDate(day.addDays(1));
    switch (op) {
    case Operator::Like:
    case Operator::Equal: {
        // The day's range, which the column's index serves.
        const BoundSql range = dialect.withinDays(column, start, end);
        return {QStringLiteral("(%1 and %2)").arg(isDate, range.sql), range.values};
    }
    case Operator::NotLike:
    case Operator::NotEqual: return {QStringLiteral("(%1 and (%2 < ? or %2 >= ?))").arg(isDate, column), {start, end}};
    case Operator::From: return {QStringLiteral("(%1 and %2 >= ?)").arg(isDate, column), {start}};
    case Operator::To: return {QStringLiteral("(%1 and %2 < ?)").arg(isDate, column), {end}};
    }
    return nothing;
}

BoundSql numberCondition(const QString &column, Kind kind, Operator op, double value)
{
    // The stored value as a number (a whole number, a half going to the even
    // neighbour, where the field is so compared); nothing for a value that is
    // no number. The typed number keeps its decimals on both engines.
    const Dialect &dialect = Dialect::of(Db::inUse());
    const QString stored = kind == Kind::Number ? dialect.wholeNumber(column) : dialect.number(column);
    const QString typed = dialect.asReal(QStringLiteral("?"));
    switch (op) {
    case Operator::Like:
    case Operator::Equal: return {stored + QStringLiteral(" = ") + typed, {value}};
    case Operator::NotLike:
    case Operator::NotEqual: return {stored + QStringLiteral(" <> ") + typed, {value}};
    case Operator::From: return {stored + QStringLiteral(" >= ") + typed, {value}};
    case Operator::To: return {stored + QStringLiteral(" <= ") + typed, {value}};
    }
    return nothing;
}

} // namespace

QStringList operatorCaptions()
{
    return {QStringLiteral("包含"),   QStringLiteral("不包含"),    QStringLiteral("等于"),
            QStringLiteral("不等于"), QStringLiteral("从...开始"), QStringLiteral("以...结束")};
}

Outcome search(ListMode mode, const QString &fieldCaption, const QString &operatorCaption, const QString &typed,
               const QString &userRights, const QString &operatorName)
{
    const QString value = typed.trimmed();
    const auto op = operatorOf(operatorCaption);
    if (value.isEmpty() || fieldCaption.isEmpty() || !op)
        return {Problem::Incomplete, {}};

    const ListQuery list = ListQueries::list(mode, userRights, operatorName);
    const auto field = fieldOf(mode, fieldCaption);
    if (!field)
        return {Problem::None, list.narrowed(nothing)};
    const QString column = QLatin1String(field->column);
    switch (field->kind) {
    case Kind::Text: {
        if (*op != Operator::Like)
            return {Problem::None, list.narrowed(textCondition(column, *op, value))};
        // Through the column's index of substrings, where it has one.
        const TextMatch::Found found = TextMatch::search(Dialect::of(Db::inUse()), tableOf(mode, column), column, value);
        return {Problem::None, list.narrowed(found.finds, found.tests)};
    }
    case Kind::Number:
    case Kind::StoredNumber: {
        // Read as every typed number is: "１２" is 12, "1,000" no number.
        const auto number = Convert::typedNumber(value);
        return {Problem::None, list.narrowed(number ? numberCondition(column, field->kind, *op, number->value) : nothing)};
    }
    case Kind::Date: {
        const auto day = Convert::toDate(value);
        if (!day)
            return {Problem::BadDate, list};
        // A day (or a range of days) of an indexed column finds its few rows
        // through that index; the rest of the list's keys are read so too.
        const bool days = *op == Operator::Equal || *op == Operator::Like;
        return {Problem::None, list.narrowed(dateCondition(column, *op, *day), days && indexed(mode, column))};
    }
    }
    return {Problem::None, list};
}

Outcome search(ListMode mode, const QString &field, const QString &operatorCaption, const QString &value)
{
    return search(mode, field, operatorCaption, value, appState().UserRights, appState().OperatorName);
}

} // namespace QuickSearch
