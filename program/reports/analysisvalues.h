#pragma once

#include "shared/data/values/money.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>

// How the analyses and reports read stored values and write numbers as text.
namespace AnalysisValues {

// A stored number: a number column's value, or a text that reads as a number.
// Nothing for an empty value or a text that is no number.
std::optional<double> numberOf(const QVariant &stored);

// A stored amount as currency (exact ten-thousandths); 0 when there is none.
Money moneyOf(const QVariant &stored);

// price x quantity x discount / 100, each converted to currency first and
// the product kept as currency.
Money lineAmount(const QVariant &price, const QVariant &num, const QVariant &zk);
// The same straight on the stored numbers, kept as currency only at the end.
Money storedLineAmount(const QVariant &price, const QVariant &num, const QVariant &zk);
// A line's quantity: the stored quantity to the nearest whole number, a half
// going to the even neighbour (1.5 -> 2, 2.5 -> 2); 0 when there is none.
qint64 lineQuantity(const QVariant &num);

// A number in the plain form tables and labels show: at most 15 significant
// digits, no grouping, no trailing zeros.
QString numberText(double value);

// A stored date, or date and time (ISO text, or a typed form).
std::optional<QDateTime> storedMoment(const QString &stored);
// A stored date as the user reads it: the short date, then the time of day
// when the value has one.
QString momentText(const QDateTime &moment);
// The same for a stored value; a value that is no date as it is.
QString storedMomentText(const QString &stored);

} // namespace AnalysisValues
