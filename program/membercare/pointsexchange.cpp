/*
 * Checks and stores a points exchange: a member spends points on a gift, recorded in table chance.
 * check() reads the typed boxes in order. save() runs saveOnce through Db::retried; inside one
 * transaction saveOnce sends a guarded lowering of the member's HY_JF and the insert of the
 * exchange row together as one Db::Exchange. When the lowering changes no row, the transaction is
 * rolled back and a second read tells a member short of points from one that is gone.
 */
#include "pointsexchange.h"

#include "caremember.h"

#include "sales/salerecord.h"

#include "shared/data/values/conversions.h"
#include "shared/data/saves/currentoperator.h"
#include "shared/data/sessions/database.h"
#include "shared/data/sessions/dialect.h"
#include "shared/data/saves/exchange.h"
#include "shared/data/saves/numberrange.h"
#include "shared/data/saves/rowvalues.h"

#include <QSqlError>

namespace PointsExchange {
namespace {

Outcome failed(const Result &why)
{
    // A failure carries its message and newId 0.
    return {Outcome::Failed, why.error, 0};
}

// The member's points, read as a number; a member with none has 0.
QString pointsHeld(const Db::Connection &db)
{
    // Expression text in the connection's SQL dialect. It is used twice in the update, once as the
    // value lowered and once in the guard, and coalesce makes a null count as 0.
    return Dialect::of(db).asReal(QStringLiteral("coalesce(HY_JF, 0)"));
}

// The points used, a whole number of 16 bits.
NumberBox pointsBox()
{
    // Read with a 16-bit whole-number range, so 40000 is refused by check() and by pointsUsed
    // alike; the last text is the refusal for an empty box.
    return {QStringLiteral("使用积分"), NumberRange::int16(), false, {}, QStringLiteral("使用积分不能为空")};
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

QString memberGone()
{
    return QStringLiteral("会员已不存在，可能已被删除");
}

CareCheck check(const FormValues &values)
{
    if (values.value(QStringLiteral("CustName")).trimmed().isEmpty())
        return CareCheck::stop(QStringLiteral("客户不能为空"));
    if (values.value(QStringLiteral("chance_title")).trimmed().isEmpty())
        return CareCheck::stop(QStringLiteral("兑换礼品不能为空"));
    const NumberBox::Read points = pointsBox().read(values.value(QStringLiteral("Chance_No")));
    // Any refusal from the box, such as empty, not numeric or not whole, stops before the sign
    // test, which then takes points.number to be set.
    if (!points.refusal.isEmpty())
        return CareCheck::stop(points.refusal);
    // Nothing or a negative amount would give the member points.
    if (*points.number <= 0)
        return CareCheck::stop(QStringLiteral("使用积分必须大于0"));
    // The member id is checked last, after the typed boxes.
    if (values.value(QStringLiteral("KH_ID")).isEmpty())
        return CareCheck::stop(QStringLiteral("会员没选定"));
    return CareCheck::pass();
}

std::optional<qint16> pointsUsed(const QString &typed)
{
    const auto points = pointsBox().read(typed).number;
    // A box that does not read gives nothing; otherwise Convert::toInt16 gives the result.
    return points ? Convert::toInt16(*points) : std::nullopt;
}

static Outcome saveOnce(Db::Connection db, const FormValues &values, const QString &operatorName)
{
    // These guards repeat check() in part: a missing or unreadable member gives MemberGone, and
    // points that are absent or 0 or less give NotEnoughPoints, before the database is touched.
    const auto points = pointsUsed(values.value(QStringLiteral("Chance_No")));
    const auto member = CareMember::keyOf(values.value(QStringLiteral("KH_ID")));
    if (!member)
        return {Outcome::MemberGone, {}, 0};
    if (!points || *points <= 0)
        return {Outcome::NotEnoughPoints, {}, 0};
    if (!db.isValid())
        return failed(Result::failed(Reason::noDatabase()));

    Db::Transaction transaction(db, Db::Lock::Late);
    if (!transaction.isActive())
        return failed(transaction.failure());

    RowValues row(table());
    row.setValue(QStringLiteral("chance_title"), values.value(QStringLiteral("chance_title")));
    row.setValue(QStringLiteral("companyid"), *member);
    // The number, never the text typed: lists compare it as one.
    row.setValue(QStringLiteral("Chance_No"), QString::number(*points));
    row.setText(QStringLiteral("createtime"), values.value(QStringLiteral("salesdate")));
    row.setValue(QStringLiteral("description"), values.value(QStringLiteral("QtContent")));
    row.setValue(QStringLiteral("chance_GK"),
                 values.value(QStringLiteral("GK")) == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0"));
    CurrentOperator::setOwner(row, QStringLiteral("chance_CZZ"), operatorName);

    // The points lowered in the database, so that a change made meanwhile by
    // another workstation is neither lost nor overdrawn, and the record
    // written, in one exchange.
    Db::Exchange writes(db);
    // With 50 points held and 30 used, the guard 50 >= 30 holds and HY_JF becomes 20; with 20 held
    // the row is left alone and changes is 0. The points are bound twice, once for the subtraction
    // and once for the guard.
    const auto lowered = writes.write({QStringLiteral("update company set HY_JF = %1 - ? where HY_ID = ? and %1 >= ?").arg(pointsHeld(db)),
                                       {int(*points), *member, int(*points)}});
    // The insert is queued in the same exchange; its key is taken from the exchange only after the
    // commit.
    const auto inserted = writes.insert(row.insertSql());
    // A reason from send() ends the save as Failed.
    if (const auto why = writes.send())
        return failed(*why);
    // Fewer than one changed row means the guard failed or no member has that HY_ID; the rollback
    // also undoes the inserted exchange row.
    if (writes.outcome(lowered).changes < 1) {
        transaction.rollback();
        // memberExists gives nothing when it cannot read, which is reported as a read failure;
        // otherwise true means too few points and false a deleted member.
        const auto exists = SaleRecord::memberExists(db, *member);
        if (!exists)
            return failed(Db::readFailed(db));
        return {*exists ? Outcome::NotEnoughPoints : Outcome::MemberGone, {}, 0};
    }
    const Result committed = transaction.commit();
    // A commit failure reports the commit's own error.
    if (!committed)
        return {Outcome::Failed, committed.error, 0};
    return {Outcome::Saved, {}, writes.newKey(inserted)};
}

Outcome save(Db::Connection db, const FormValues &values, const QString &operatorName)
{
    // Each call Db::retried makes is a whole saveOnce, which reads the boxes and opens its own
    // transaction.
    return Db::retried(db, [&] { return saveOnce(db, values, operatorName); });
}

} // namespace PointsExchange
