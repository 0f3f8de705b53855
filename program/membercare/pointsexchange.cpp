#include "pointsexchange.h"

#include "caremember.h"

#include "shared/data/conversions.h"
#include "shared/data/database.h"
#include "shared/data/dialect.h"
#include "shared/data/numberrange.h"
#include "shared/data/rowvalues.h"

#include <QSqlError>

namespace PointsExchange {
namespace {

Outcome failed(const Result &why)
{
    return {Outcome::Failed, why.error, 0};
}

// The member's points, read as a number; a member with none has 0.
QString pointsHeld(const Db::Connection &db)
{
    return Dialect::asReal(Dialect::of(db), QStringLiteral("coalesce(HY_JF, 0)"));
}

} // namespace

const TableDef &table()
{
    return *Schema::mainTable(QStringLiteral("chance"));
}

QString notEnoughPoints()
{
    return QStringLiteral("会员积分不足，无法兑换");
}

CareCheck check(const FormValues &values)
{
    if (values.value(QStringLiteral("CustName")).trimmed().isEmpty())
        return CareCheck::stop(QStringLiteral("客户不能为空"));
    if (values.value(QStringLiteral("chance_title")).trimmed().isEmpty())
        return CareCheck::stop(QStringLiteral("兑换礼品不能为空"));
    const auto typed = Convert::toNumber(values.value(QStringLiteral("Chance_No")));
    if (!typed)
        return CareCheck::stop(QStringLiteral("使用积分不能为空"));
    // Nothing or a negative amount would give the member points.
    const auto whole = Convert::roundToWhole(*typed);
    if (!whole || *whole <= 0)
        return CareCheck::stop(QStringLiteral("使用积分必须大于0"));
    // The points are taken as a 16-bit whole number: more is named, not
    // taken for a shortage of points.
    const QString tooMany = NumberRange::int16().refusal(QStringLiteral("使用积分"), values.value(QStringLiteral("Chance_No")));
    if (!tooMany.isEmpty())
        return CareCheck::stop(tooMany);
    if (values.value(QStringLiteral("KH_ID")).isEmpty())
        return CareCheck::stop(QStringLiteral("会员没选定"));
    return CareCheck::pass();
}

std::optional<qint16> pointsUsed(const QString &typed)
{
    return Convert::textToInt16(typed);
}

static Outcome saveOnce(Db::Connection db, const FormValues &values, const QString &operatorName)
{
    const auto points = pointsUsed(values.value(QStringLiteral("Chance_No")));
    const auto member = CareMember::keyOf(values.value(QStringLiteral("KH_ID")));
    if (!points || *points <= 0 || !member)
        return {Outcome::NotEnoughPoints, {}, 0};
    if (!db.isValid())
        return failed(Result::failed(Reason::noDatabase()));

    Db::Transaction transaction(db);
    if (!transaction.isActive())
        return failed(transaction.failure());

    // Lowered in the database, so that a change made meanwhile by another
    // workstation is neither lost nor overdrawn.
    Db::Query lower(db);
    if (!lower.exec({QStringLiteral("update company set HY_JF = %1 - ? where HY_ID = ? and %1 >= ?").arg(pointsHeld(db)),
                     {int(*points), *member, int(*points)}}))
        return failed(Db::writeFailure(lower));
    if (lower.numRowsAffected() < 1)
        return {Outcome::NotEnoughPoints, {}, 0};

    RowValues row(table());
    row.setValue(QStringLiteral("chance_title"), values.value(QStringLiteral("chance_title")));
    row.setValue(QStringLiteral("companyid"), *member);
    row.setText(QStringLiteral("Chance_No"), values.value(QStringLiteral("Chance_No")));
    row.setText(QStringLiteral("createtime"), values.value(QStringLiteral("salesdate")));
    row.setValue(QStringLiteral("description"), values.value(QStringLiteral("QtContent")));
    row.setValue(QStringLiteral("chance_GK"),
                 values.value(QStringLiteral("GK")) == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0"));
    row.setValue(QStringLiteral("chance_CZZ"), operatorName);
    const Result inserted = Db::insert(db, row.insertSql());
    if (!inserted)
        return {Outcome::Failed, inserted.error, 0};
    const Result committed = transaction.commit();
    if (!committed)
        return {Outcome::Failed, committed.error, 0};
    return {Outcome::Saved, {}, inserted.newId};
}

Outcome save(Db::Connection db, const FormValues &values, const QString &operatorName)
{
    return Db::retried(db, [&] { return saveOnce(db, values, operatorName); });
}

} // namespace PointsExchange
