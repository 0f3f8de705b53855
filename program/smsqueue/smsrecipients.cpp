/*
 * Builds the member queries the send dialog lists and searches with, and edits the recipient box's
 * text. The list and search queries come from MemberPicker, so the grid shows its columns and
 * record scope; searchFields is the list searchQuery and selectAllQuery check a chosen field
 * against. withNumber and withNumbers only append to the box text; mobilesOf runs a query and
 * collects its HY_Mobil column, and storedNumbers shapes the box for the queue row.
 */
#include "smsrecipients.h"

#include "members/memberpicker.h"
#include "shared/data/sessions/database.h"
#include "shared/data/sessions/dbtrouble.h"

#include <QSqlError>
#include <QSqlRecord>

namespace SmsRecipients {

ListQuery memberList(const QString &userRights, const QString &operatorName)
{
    return MemberPicker::listQuery(userRights, operatorName);
}

const QStringList &searchFields()
{
    // Built once; the dialog's search-field box is filled from this list in this order, and
    // searchQuery refuses any other text.
    static const QStringList fields = {
        QStringLiteral("会员编号"), QStringLiteral("会员姓名"), QStringLiteral("会员类别"), QStringLiteral("卡类型"),
        QStringLiteral("会员地址"), QStringLiteral("电话"),     QStringLiteral("手机"),     QStringLiteral("email"),
        QStringLiteral("到期日期"), QStringLiteral("证件号"),   QStringLiteral("操作者"),
    };
    return fields;
}

std::optional<ListQuery> searchQuery(const QString &userRights, const QString &operatorName, const QString &field,
                                     const QString &key)
{
    // Each entry searches the column the member picker's entry of that text does.
    if (!searchFields().contains(field))
        return std::nullopt;
    return MemberPicker::searchQuery(userRights, operatorName, field, key);
}

std::optional<ListQuery> selectAllQuery(const QString &userRights, const QString &operatorName, const QString &field,
                                        const QString &key)
{
    // Unlike the dialog's search, which refuses a missing field or blank key, 全选 then takes the
    // whole member list.
    if (field.isEmpty() || key.trimmed().isEmpty())
        return memberList(userRights, operatorName);
    return searchQuery(userRights, operatorName, field, key);
}

QString withNumber(const QString &box, const QString &mobile)
{
    if (mobile.isEmpty())
        return box;
    const QString trimmed = box.trimmed();
    // The box is kept as it is, blanks included: box "A," plus "B" gives "A,B"; box "A" gives
    // "A;B"; a blank box gives the box followed by "B".
    if (trimmed.isEmpty() || trimmed.endsWith(QLatin1Char(',')))
        return box + mobile;
    return box + QLatin1Char(';') + mobile;
}

QString withNumbers(const QString &box, const QStringList &mobiles)
{
    // Every number gets its own trailing ";": box "A;" with B and C gives "A;B;C;".
    QString out = box;
    for (const QString &m : mobiles)
        out += m + QLatin1Char(';');
    return out;
}

std::optional<QStringList> mobilesOf(Db::Connection db, const ListQuery &query, QString *error)
{
    Db::Query q(db);
    // An invalid connection is not run and goes down the same error path as a failed query.
    if (!db.isValid() || !q.exec(query.sql())) {
        if (error)
            *error = Db::readFailure(db, DbTrouble::said(q.lastError()));
        return std::nullopt;
    }
    // The column is found by name, so the query must select HY_Mobil; without it the result is
    // nothing and `error` is not set.
    const int mobile = q.record().indexOf(QStringLiteral("HY_Mobil"));
    if (mobile < 0)
        return std::nullopt;
    QStringList out;
    while (q.next()) {
        const QVariant v = q.value(mobile);
        // NULL and empty numbers are skipped, so members without a mobile add nothing to the box.
        if (!v.isNull() && !v.toString().isEmpty())
            out << v.toString();
    }
    return out;
}

QString storedNumbers(const QString &box)
{
    QString numbers = box.trimmed();
    // Only the full-width comma is converted; ";" separators and inner blanks stay as typed.
    numbers.replace(QStringLiteral("，"), QStringLiteral(","));
    return numbers;
}

} // namespace SmsRecipients
