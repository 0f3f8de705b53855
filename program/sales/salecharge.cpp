/*
 * Words what a new consumption takes off the member's card and points. text() returns nothing when
 * no member is chosen or a box is refused. Otherwise it reads SaleRecord::memberBooking, so the
 * words show the numbers the save books.
 */
#include "salecharge.h"

#include "membercard.h"

#include <QStringList>

namespace SaleCharge {

QString storedValueCard()
{
    return QStringLiteral("储值卡");
}

QString countCard()
{
    return QStringLiteral("计次卡");
}

QString text(const SaleEntry &entry, const QString &cardKind)
{
    // No member chosen (KH_ID "0" at opening) is charged nothing; a save
    // that would refuse a box books nothing.
    const auto member = memberKey(entry.memberId);
    if (!member || *member <= 0 || !SaleRecord::refusal(entry, SaleRecord::Booking::OnMember).isEmpty())
        return {};
    const SaleRecord::MemberBooking booking = SaleRecord::memberBooking(entry, std::nullopt);
    QStringList parts;
    // There is only one card part: the amount for a stored-value card, else the uses for a count
    // card.
    if (cardKind == storedValueCard() && booking.amount.value_or(0) != 0)
        parts << QStringLiteral("扣卡 %1 元").arg(*booking.amount);
    else if (cardKind == countCard() && booking.uses.value_or(0) != 0)
        parts << QStringLiteral("扣卡 %1 次").arg(*booking.uses);
    if (booking.pointsUsed > 0)
        parts << QStringLiteral("扣积分 %1").arg(booking.pointsUsed);
    return parts.isEmpty() ? QString() : QStringLiteral("本次") + parts.join(QStringLiteral("，"));
}

} // namespace SaleCharge
