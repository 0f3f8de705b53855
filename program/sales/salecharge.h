#pragma once

#include "salerecord.h"

#include <QString>

// What a new consumption takes off the member, said before its save and on
// its receipt: the discounted amount in whole yuan off a stored-value card
// (25.5 takes 26, a half to the even neighbour), the uses off a count card,
// the points used in whole points (12.5 takes 12), as the save books them
// (SaleRecord::memberBooking).
namespace SaleCharge {

// The card kinds whose card a consumption charges, as HY_KLX holds them.
QString storedValueCard(); // "储值卡"
QString countCard();       // "计次卡"

// "本次扣卡 26 元，扣积分 12", "本次扣卡 2 次", "本次扣积分 3": the card's
// part for a member whose card is of `cardKind` (exactly), the points' part
// when some are taken. A part that takes nothing is left out (an amount
// of 0.4 takes 0 yuan). Empty when nothing comes off, when no member is
// chosen (a key of 0 or none) and when the save would refuse a box
// (SaleRecord::refusal): the line reads the boxes as the save does.
QString text(const SaleEntry &entry, const QString &cardKind);

} // namespace SaleCharge
