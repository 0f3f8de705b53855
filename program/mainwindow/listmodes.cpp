/*
 * Maps each ListMode to and from its mode text, and holds the column definitions and quick-search
 * fields of the five lists. fromText tries every mode's text in turn, so it is the exact inverse
 * of text() and gives nullopt for any other string. The column tables are function-local statics
 * built once and returned by reference. widestValue gives the sample text whose width a column
 * must fit.
 */
#include "listmodes.h"

#include "sales/salesnumber.h"
#include "shared/data/values/conversions.h"

#include <QDate>

namespace ListModes {

QString text(ListMode mode)
{
    switch (mode) {
    case ListMode::Members: return QStringLiteral("CustList");
    case ListMode::Interactions: return QStringLiteral("ActionList");
    case ListMode::PointsExchanges: return QStringLiteral("ChanceList");
    case ListMode::Sales: return QStringLiteral("SalesList");
    case ListMode::Feedback: return QStringLiteral("ServiceList");
    }
    return {};
}

std::optional<ListMode> fromText(const QString &text)
{
    for (ListMode mode : {ListMode::Members, ListMode::Interactions, ListMode::PointsExchanges, ListMode::Sales,
                          ListMode::Feedback}) {
        // The comparison is exact and case-sensitive; no trimming is done.
        if (ListModes::text(mode) == text)
            return mode;
    }
    return std::nullopt;
}

namespace {

// The longest values of their kind.
const QString widestAmount = QStringLiteral("999999.99");
const QString widestPoints = QStringLiteral("99999");
const QString widestCount = QStringLiteral("9999");

} // namespace

// Money columns always use widestAmount, and AsStored ones use their own widest, which is empty
// unless it was set.
QString widestValue(const Column &column)
{
    // A day whose month and day both take two digits, so its short form is as long as a date's can
    // be.
    const QDate day(2026, 12, 28);
    switch (column.shown) {
    case Shown::Date: return Convert::shortDate(day);
    case Shown::DateTime: return Convert::shortDate(day, u" 23:59:59");
    case Shown::Money: return widestAmount;
    case Shown::AsStored: break;
    }
    return column.widest;
}

const QList<Column> &columns(ListMode mode)
{
    using S = Shown;
    // Sets only a caption, width and widest text, with Shown left as AsStored, for columns that
    // need a sample value but no special display.
    const auto withWidest = [](QString caption, int width, QString widest) {
        return Column{std::move(caption), width, S::AsStored, std::move(widest)};
    };
    // Entry i captions column i of the member select list, so a column added there must be added
    // here at the same place.
    static const QList<Column> members = {
        {"id", 0},
        {"编号", 1000},
        {"姓名", 1500},
        {"姓别", 500},
        withWidest("电话", 1400, QStringLiteral("0571-88888888")),
        withWidest("手机", 1500, QStringLiteral("13966660004")),
        {"消费模式", 1000},
        {"卡类型", 1000},
        {"余额", 1000, S::Money},
        withWidest("积分", 700, widestPoints),
        {"总消费", 700, S::Money},
        withWidest("次数", 700, widestCount),
        {"到期时间", 1300, S::Date},
        {"卡状态", 700},
        {"地址", 2000},
        {"证件名", 800},
        withWidest("证件号", 2000, QStringLiteral("330102199012281234")),
        {"备注", 3000},
        {"email", 1500},
        withWidest("邮编", 900, QStringLiteral("310000")),
        {"推荐人", 900},
        {"操作者", 800},
    };
    static const QList<Column> interactions = {
        {"id", 0},           {"交往时间", 2300, S::DateTime}, {"会员姓名", 1500},    {"交往类型", 1000},
        {"联系人", 1000},     {"交往描述", 3000},              {"状态", 700},          {"交往地点", 1200},
        {"自定义字段2", 1200}, {"自定义字段3", 1200},           {"自定义字段4", 1200},  {"操作者", 800},
    };
    static const QList<Column> pointsExchanges = {
        {"id", 0},
        {"兑换时间", 1000, S::Date},
        {"会员姓名", 1500},
        {"兑换奖品", 1500},
        withWidest("消耗积分", 1000, widestPoints),
        {"备注", 3000},
        {"操作者", 1500},
    };
    // The widest consumption number is built by SalesNumber::format itself, so it follows that
    // function's layout.
    static const QList<Column> sales = {
        {"id", 0},
        {"消费日期", 1000, S::Date},
        {"会员姓名", 1500},
        withWidest("消费单号", 1200, SalesNumber::format(QStringLiteral("XF"), QDate(2026, 12, 28), 8888)),
        {"市场价总额", 1000, S::Money},
        {"折后金额", 800, S::Money},
        {"优惠金额", 800, S::Money},
        withWidest("消费次数", 800, widestCount),
        withWidest("使用积分", 1100, widestPoints),
        {"备注", 3000},
        {"操作者", 800},
    };
    static const QList<Column> feedback = {
        {"id", 0},           {"反馈时间", 2000, S::DateTime}, {"会员姓名", 1000},      {"反馈类型", 1000},
        {"相关产品", 1000},   {"状态", 1000},                  {"结束时间", 1000, S::DateTime},
        {"反馈内容", 1000},   {"操作者", 800},                 {"服务地点", 1500},      {"自定义字段2", 1500},
        {"自定义字段3", 1500}, {"自定义字段4", 1500},
    };
    switch (mode) {
    case ListMode::Members: return members;
    case ListMode::Interactions: return interactions;
    case ListMode::PointsExchanges: return pointsExchanges;
    case ListMode::Sales: return sales;
    case ListMode::Feedback: return feedback;
    }
    // Reached only for a value outside the enumeration; the member columns are the fallback.
    return members;
}

QStringList searchFields(ListMode mode, bool withCustomField2)
{
    switch (mode) {
    case ListMode::Members:
        // "卡类型" stands twice, as users know the list.
        return {"会员编号", "会员姓名", "会员类别", "卡类型", "会员地址", "电话",
                "手机",     "email",    "卡类型",   "到期日期", "证件号", "操作者"};
    case ListMode::Interactions:
        return {"会员姓名", "联系人", "交往类型", "开始时间", "优先级", "交往细节",
                "交往地点", "自定义字段2", "自定义字段3", "自定义字段4", "操作者"};
    case ListMode::PointsExchanges: return {"兑换奖品", "会员姓名", "消耗积分", "兑换时间", "备注", "操作者"};
    case ListMode::Sales: {
        QStringList fields = {"消费日期", "会员姓名", "消费单号", "总金额", "折后金额",
                              "消费次数", "优惠金额", "备注",     "操作者", "使用积分"};
        // The consumption list adds "自定义字段2" last, only when the caller asks for it.
        if (withCustomField2)
            fields << QStringLiteral("自定义字段2");
        return fields;
    }
    case ListMode::Feedback:
        return {"会员姓名", "相关产品", "反馈类型", "反馈日期", "是否完成", "完成日期",
                "反馈内容", "操作者", "服务地点", "自定义字段2", "自定义字段3", "自定义字段4"};
    }
    return {};
}

QStringList designSearchFields()
{
    // The first entry is empty, so the chooser starts with a blank choice.
    return {"",         "会员编号", "会员姓名", "会员地址", "电话",     "传真",     "手机",    "客户描述",
            "Email",    "http",     "创建时间", "会员类别", "客户行业", "客户状态", "客户来源"};
}

} // namespace ListModes
