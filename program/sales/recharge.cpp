#include "recharge.h"

#include "membercard.h"
#include "pointsrules.h"
#include "salerecord.h"

#include "shared/data/values/conversions.h"
#include "shared/data/saves/currentoperator.h"
#include "shared/data/sessions/database.h"
#include "shared/data/saves/exchange.h"
#include "shared/data/saves/numberrange.h"
#include "shared/data/saves/rowvalues.h"
#include "shared/data/schema/schema.h"
#include "shared/data/saves/storedsums.h"

#include <QSqlError>
#include <QStringList>

namespace Recharge {

namespace {

// A box's number as a whole number; the refusal when the box cannot be
// taken. An empty box that may be counts 0. Amounts are credited in whole
// yuan, a half to the even neighbour, within 16 bits: one that would be
// credited as 0 though it is not 0 is refused, as the operator would not
// see it; any other fraction is said in `notice` with the amount credited.
std::optional<qint64> taken(const NumberBox &box, const QString &typed, bool inWholeYuan, QString &refusal,
                            QStringList &notice)
{
    const NumberBox::Read read = box.read(typed);
    if (!read.refusal.isEmpty()) {
        refusal = read.refusal;
        return std::nullopt;
    }
    if (!read.number)
        return 0;
    const NumberRange bits16 = NumberRange::int16();
    if (inWholeYuan && !bits16.holds(*read.number)) {
        refusal = bits16.refusal(box.name);
        return std::nullopt;
    }
    const auto whole = Convert::roundToWhole(*read.number);
    if (inWholeYuan && whole && double(*whole) != *read.number) {
        const QString credited = box.name + QStringLiteral("按整元入账，") + Convert::plainNumber(*read.number)
                                 + QStringLiteral(" 元会记为 ") + QString::number(*whole) + QStringLiteral(" 元");
        // Refused, which the box says first, with what to type instead.
        if (*whole == 0) {
            refusal = QStringLiteral("没有充值：") + credited + QStringLiteral("。\n请改填整元金额（如 1），或填 0。");
            return std::nullopt;
        }
        notice << credited;
    }
    return whole;
}

Saved ended(Saved::Outcome outcome, const Result &why = {})
{
    Saved out;
    out.outcome = outcome;
    out.result = why;
    return out;
}

} // namespace

QString title()
{
    return QStringLiteral("会员充值");
}

Checked check(const RechargeEntry &entry)
{
    Checked out;
    if (entry.memberId.trimmed().isEmpty() || !memberKey(entry.memberId)) {
        out.refusal = QStringLiteral("没指定会员姓名");
        return out;
    }
    // The amount first, with the established words.
    RechargeValues v;
    QString &why = out.refusal;
    QStringList notice;
    const NumberRange amounts = *NumberRange::ofColumn(ColumnKind::Money);
    const NumberRange bits16 = NumberRange::int16();
    const auto amount = taken({QStringLiteral("充值金额"), amounts, false, {}, QStringLiteral("充值金额不是数值")},
                              entry.amount, true, why, notice);
    if (!amount)
        return out;
    const auto bonusAmount = taken({QStringLiteral("赠送金额"), amounts, true}, entry.bonusAmount, true, why, notice);
    if (!bonusAmount)
        return out;
    const auto usesBought = taken({QStringLiteral("消费次数"), bits16, true}, entry.usesBought, false, why, notice);
    if (!usesBought)
        return out;
    const auto bonusUses = taken({QStringLiteral("赠送次数"), bits16, true}, entry.bonusUses, false, why, notice);
    if (!bonusUses)
        return out;
    const auto bonusPoints = taken({QStringLiteral("赠送积分"), NumberRange::int32(), true}, entry.bonusPoints, false, why, notice);
    if (!bonusPoints)
        return out;
    // A recharge that credits nothing ("0", "-0") is no recharge.
    if (*amount == 0 && *bonusAmount == 0 && *usesBought == 0 && *bonusUses == 0 && *bonusPoints == 0) {
        why = nothingCredited();
        return out;
    }
    // The member's card kind is never rewritten with none (a shop whose card
    // kinds list is empty, a list the window could not read): his sales
    // would be charged to no card.
    if (entry.cardKind.trimmed().isEmpty()) {
        why = QStringLiteral("没有选定消费模式，不能充值");
        return out;
    }
    v.amount = qint16(*amount);
    v.bonusAmount = qint16(*bonusAmount);
    v.usesBought = qint16(*usesBought);
    v.bonusUses = qint16(*bonusUses);
    v.bonusPoints = qint32(*bonusPoints);
    out.values = v;
    out.notice = notice.join(QLatin1Char('\n'));
    return out;
}

QString nothingCredited()
{
    return QStringLiteral("充值金额为 0，这次充值没有记入任何金额、次数或积分");
}

QString confirmation(const QString &notice)
{
    return notice + QStringLiteral("\n确定要充值吗？");
}

static Saved saveOnce(Db::Connection db, const RechargeEntry &entry, const QString &operatorName)
{
    const Checked checked = check(entry);
    if (!checked.values) {
        Saved refused = ended(Saved::Outcome::Refused);
        refused.refusal = checked.refusal;
        return refused;
    }
    const RechargeValues &v = *checked.values;
    const qint64 memberId = *memberKey(entry.memberId);
    if (!db.isValid())
        return ended(Saved::Outcome::Failed, Result::failed(Reason::noDatabase()));

    Db::Transaction transaction(db, Db::Lock::Late);
    if (!transaction.isActive())
        return ended(Saved::Outcome::Failed, transaction.failure());

    // The points rules before the turn; then, in the one exchange that takes
    // it, the member's check with every write.
    Db::Exchange reads(db);
    const auto rulesRow = reads.read(PointsRules::readSql());
    if (const auto why = reads.send())
        return ended(Saved::Outcome::Failed, *why);
    // The amount paid in earns points; the bonus amount does not.
    const auto rules = PointsRules::fromRow(reads.firstRow(rulesRow));
    const qint64 earned = rules ? rules->earned(PointsRules::Occasion::Recharge, v.amount) : 0;

    RowValues row(*Schema::mainTable(QStringLiteral("charge")));
    row.setValue(QStringLiteral("chr_time"), Convert::isoDate(entry.date));
    row.setValue(QStringLiteral("companyid"), memberId);
    row.setValue(QStringLiteral("chr_JE"), qint64(v.amount));
    row.setValue(QStringLiteral("chr_SJE"), qint64(v.bonusAmount));
    row.setValue(QStringLiteral("HY_KLX"), entry.cardKind);
    row.setValue(QStringLiteral("Chr_times"), qint64(v.usesBought));
    row.setValue(QStringLiteral("Chr_Stimes"), qint64(v.bonusUses));
    row.setValue(QStringLiteral("Chr_JF"), qint64(v.bonusPoints));
    row.setValue(QStringLiteral("DQtime"), Convert::isoDate(entry.expiry));
    CurrentOperator::setOwner(row, QStringLiteral("Chr_CZZ"), operatorName);
    row.setValue(QStringLiteral("description"), entry.remark);
    row.setValue(QStringLiteral("GK"), entry.isPublic ? QStringLiteral("1") : QStringLiteral("0"));

    const BoundSql member{QStringLiteral("HY_ID = ?"), {memberId}};
    const StoredSums::Move sums{*Schema::mainTable(QStringLiteral("company")),
                                {
                                    {QStringLiteral("HY_YE"), QStringLiteral("会员余额"),
                                     {QStringLiteral("coalesce(HY_YE, 0) + ?"), {qint64(v.amount) + v.bonusAmount}}},
                                    {QStringLiteral("HY_CS"), QStringLiteral("会员剩余次数"),
                                     {QStringLiteral("coalesce(HY_CS, 0) + ?"), {qint64(v.usesBought) + v.bonusUses}}},
                                    {QStringLiteral("HY_JF"), QStringLiteral("会员积分"),
                                     {QStringLiteral("coalesce(HY_JF, 0) + ?"), {qint64(v.bonusPoints) + earned}}},
                                },
                                member};
    Db::Exchange writes(db);
    // A member deleted meanwhile gets no recharge row that names nobody.
    const auto members = writes.read(SaleRecord::memberCountSql(memberId));
    writes.insert(row.insertSql());
    const auto moved = writes.write(StoredSums::statements(sums).update);
    writes.write(BoundSql{QStringLiteral("update company set HY_KLX = ?, HY_DQRQ = ? where "),
                          {entry.cardKind, Convert::isoDate(entry.expiry)}}
                 + member);
    if (const auto why = writes.send())
        return ended(Saved::Outcome::Failed, *why);
    if (writes.count(members) <= 0)
        return ended(Saved::Outcome::NoMember, Result::failed(Reason::recordGone()));
    const StoredSums::Moved sumsMoved = StoredSums::moved(db, sums, writes.outcome(moved));
    if (!sumsMoved.refusal.isEmpty()) {
        Saved refused = ended(Saved::Outcome::Refused);
        refused.refusal = sumsMoved.refusal;
        return refused;
    }
    if (!sumsMoved.result)
        return ended(Saved::Outcome::Failed, sumsMoved.result);

    const Result committed = transaction.commit();
    if (!committed)
        return ended(Saved::Outcome::Failed, committed);
    Saved saved = ended(Saved::Outcome::Saved);
    saved.memberId = memberId;
    return saved;
}

Saved save(Db::Connection db, const RechargeEntry &entry, const QString &operatorName)
{
    return Db::retried(db, [&] { return saveOnce(db, entry, operatorName); });
}

} // namespace Recharge
