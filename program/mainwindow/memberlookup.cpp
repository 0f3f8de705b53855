#include "memberlookup.h"

#include "shared/data/database.h"

namespace MemberLookup {

QString cleanNumber(const QString &typed)
{
    QString number = typed.trimmed();
    number.remove(QLatin1Char(';'));
    number.remove(QLatin1Char('?'));
    return number;
}

std::optional<qint32> find(QSqlDatabase db, const QString &typed)
{
    const QString number = cleanNumber(typed);
    if (number.isEmpty() || !db.isValid())
        return std::nullopt;
    const auto id = Db::scalar(db, {QStringLiteral("select HY_ID from company where HY_NO = ? order by HY_ID limit 1"),
                                    {number}});
    if (!id)
        return std::nullopt;
    bool ok = false;
    const qint32 key = id->toInt(&ok);
    return ok && key != 0 ? std::optional<qint32>(key) : std::nullopt;
}

} // namespace MemberLookup
