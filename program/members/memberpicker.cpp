/*
 * Describes the member picker's grid columns and its search choices, and builds the queries of its
 * list. listQuery selects every grid column from company, newest HY_ID first, within the member
 * scope clause for the operator's rights. searchQuery narrows that query with a text match on the
 * column behind the chosen search caption.
 */
#include "memberpicker.h"

#include "shared/data/sessions/database.h"
#include "shared/data/sessions/dialect.h"
#include "shared/data/state/rights.h"
#include "shared/data/names/textmatch.h"

namespace MemberPicker {

const QList<GridColumn> &gridColumns()
{
    // The order here is the order of the selected columns in listQuery, and the index
    // MemberGridModel::display looks a column up by.
    static const QList<GridColumn> columns = {
        {QStringLiteral("id"), 0, QStringLiteral("HY_ID")},
        {QStringLiteral("编号"), 700, QStringLiteral("HY_NO")},
        {QStringLiteral("姓名"), 1000, QStringLiteral("HY_XM")},
        {QStringLiteral("姓别"), 500, QStringLiteral("HY_XB")},
        {QStringLiteral("电话"), 1400, QStringLiteral("HY_DH")},
        {QStringLiteral("手机"), 1500, QStringLiteral("HY_Mobil")},
        {QStringLiteral("会员卡类型"), 1000, QStringLiteral("HY_KLX")},
        {QStringLiteral("等级"), 1000, QStringLiteral("HY_LB")},
        {QStringLiteral("余额"), 1000, QStringLiteral("HY_YE")},
        {QStringLiteral("积分"), 700, QStringLiteral("HY_JF")},
        {QStringLiteral("总消费"), 700, QStringLiteral("HY_ZJE")},
        {QStringLiteral("次数"), 700, QStringLiteral("HY_CS")},
        {QStringLiteral("到期时间"), 1300, QStringLiteral("HY_DQRQ")},
        {QStringLiteral("卡状态"), 700, QStringLiteral("HY_KZT")},
        {QStringLiteral("地址"), 2000, QStringLiteral("HY_DZ")},
        {QStringLiteral("证件名"), 800, QStringLiteral("HY_ZJ")},
        {QStringLiteral("证件号"), 2000, QStringLiteral("HY_ZJH")},
        {QStringLiteral("简介"), 3000, QStringLiteral("HY_BZ")},
        {QStringLiteral("email"), 1500, QStringLiteral("HY_email")},
        {QStringLiteral("邮编"), 900, QStringLiteral("HY_YB")},
        {QStringLiteral("推荐人"), 900, QStringLiteral("HY_TJR")},
        {QStringLiteral("操作者"), 800, QStringLiteral("HY_CZZ")},
    };
    return columns;
}

namespace {
struct SearchField
{
    const char *text;
    const char *column;
};

const QList<SearchField> &fieldTable()
{
    // Each search caption shown to the operator, with the member column it searches.
    static const QList<SearchField> fields = {
        {"会员编号", "HY_NO"}, {"会员姓名", "HY_XM"}, {"会员类别", "HY_LB"},  {"卡类型", "HY_KLX"},
        {"会员地址", "HY_DZ"}, {"电话", "HY_DH"},     {"手机", "HY_Mobil"},   {"email", "HY_email"},
        {"卡类型", "HY_KLX"},  {"到期日期", "HY_DQRQ"}, {"证件号", "HY_ZJH"}, {"操作者", "HY_CZZ"},
    };
    return fields;
}
} // namespace

const QStringList &searchFields()
{
    // Built once, on first use, in the order of fieldTable.
    static const QStringList texts = [] {
        QStringList out;
        for (const SearchField &f : fieldTable())
            out << QString::fromUtf8(f.text);
        return out;
    }();
    return texts;
}

std::optional<QString> searchedColumn(const QString &field)
{
    // Exact comparison with the captions; the first match wins, so a caption listed twice always
    // gives its first column.
    for (const SearchField &f : fieldTable()) {
        if (field == QString::fromUtf8(f.text))
            return QLatin1String(f.column);
    }
    // A caption that is not in the table names no column.
    return std::nullopt;
}

ListQuery listQuery(const QString &userRights, const QString &operatorName)
{
    QStringList columns;
    for (const GridColumn &c : gridColumns())
        columns << c.column;
    ListQuery q;
    q.columns = columns.join(QLatin1Char(','));
    q.from = QStringLiteral("company");
    // The rows this operator may see, as MemberScopeClause words it for members under these
    // rights.
    q.where = MemberScopeClause(RecordKind::Member, userRights, operatorName);
    q.orderBy = QStringLiteral("HY_ID desc");
    q.key = QStringLiteral("HY_ID");
    return q;
}

ListQuery searchQuery(const QString &userRights, const QString &operatorName, const QString &field,
                      const QString &key)
{
    const ListQuery all = listQuery(userRights, operatorName);
    const std::optional<QString> column = searchedColumn(field);
    // An unknown search field lists no member at all, rather than every member.
    if (!column)
        return all.narrowed({QStringLiteral("1=0"), {}});
    // The match condition and its values come from TextMatch for the dialect of the database in
    // use; narrowed adds them to the list's own scope.
    const TextMatch::Found found = TextMatch::search(Dialect::of(Db::inUse()), all.from, *column, key);
    return all.narrowed(found.finds, found.tests);
}

} // namespace MemberPicker
