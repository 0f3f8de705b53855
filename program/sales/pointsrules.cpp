/*
 * Holds the points rules of table setJiFen: the fixed texts that name the occasions, the points a
 * whole amount earns, and reading and writing the rules. read and fromRow turn the row that
 * readSql selects into rules, and write updates the row with the lowest id.
 */
#include "pointsrules.h"

#include "shared/data/sessions/database.h"
#include "shared/data/schema/drivesettings.h"
#include "shared/data/values/money.h"

#include <QSqlRecord>

QString PointsRules::onRecharge()
{
    return QStringLiteral("充值时积分");
}

QString PointsRules::onConsumption()
{
    return QStringLiteral("消费时积分");
}

QString PointsRules::never()
{
    return QStringLiteral("不积分");
}

QString PointsRules::dialogYuanPerPoint()
{
    return QStringLiteral("10");
}

QString PointsRules::dialogOccasion()
{
    return onRecharge();
}

NumberBox PointsRules::unitBox()
{
    return {QStringLiteral("积分单位（元积1分）"), *NumberRange::ofColumn(ColumnKind::Money), true};
}

qint64 PointsRules::earned(Occasion when, qint64 wholeAmount) const
{
    // The occasion must equal the fixed text exactly, so never() or any other stored text earns
    // nothing.
    if (!on || !occasion || !yuanPerPoint || *occasion != (when == Occasion::Recharge ? onRecharge() : onConsumption()))
        return 0;
    const auto unit = Money::fromText(*yuanPerPoint);
    if (!unit || unit->units() == 0)
        return 0;
    // In ten-thousandths, so that a unit such as 0.1 divides exactly; the
    // quotient rounded down, also below zero.
    const qint64 amount = Money::yuan(wholeAmount).units();
    const qint64 per = unit->units();
    qint64 points = amount / per;
    // C++ division truncates toward zero, so a nonzero remainder with opposite signs is taken one
    // lower: -25 yuan at 10 yuan per point gives -2 and then -3.
    if (amount % per != 0 && (amount < 0) != (per < 0))
        --points;
    return points;
}

std::optional<PointsRules> PointsRules::read(Db::Connection db)
{
    Db::FirstRow row;
    if (!Db::execute(db, readSql(), &row).ok())
        return std::nullopt;
    return fromRow(row.values);
}

BoundSql PointsRules::readSql()
{
    return {QStringLiteral("select isJiFen, JFDW, CCK from setJiFen order by id"), {}};
}

std::optional<PointsRules> PointsRules::fromRow(const std::optional<QVariantList> &row)
{
    // No row, or fewer than three columns, reads as no rules.
    if (!row || row->size() < 3)
        return std::nullopt;
    PointsRules rules;
    rules.on = DriveInfo::isOn(row->at(0));
    if (!row->at(1).isNull())
        rules.yuanPerPoint = row->at(1).toString();
    if (!row->at(2).isNull())
        rules.occasion = row->at(2).toString();
    return rules;
}

Result PointsRules::write(Db::Connection db) const
{
    // A failed read gives a read failure; a null minimum means the table has no row to update.
    const auto first = Db::scalar(db, {QStringLiteral("select min(id) from setJiFen"), {}});
    if (!first)
        return Db::readFailed(db);
    if (first->isNull())
        return Result::failed(Reason::recordGone());
    // A missing unit or occasion is written as an empty text.
    return Db::run(db, {QStringLiteral("update setJiFen set isJiFen = ?, JFDW = ?, CCK = ? where id = ?"),
                        {on ? QStringLiteral("1") : QStringLiteral("0"), yuanPerPoint.value_or(QStringLiteral("")),
                         occasion.value_or(QStringLiteral("")), *first}});
}
