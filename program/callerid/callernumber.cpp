/*
 * Text rules for caller-ID input. digitsOnly keeps the ASCII digits. withoutOutsideLine drops a
 * leading one-character outside-line digit. isTooShort then turns away what is left at four
 * characters or fewer. withheld and unavailable give the fixed texts logged when no number came,
 * and isNumber tells those apart from numbers because they hold no digit.
 */
#include "callernumber.h"

#include <algorithm>

namespace CallerNumber {

QString digitsOnly(const QString &text)
{
    QString digits;
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    }
    return digits;
}

QString withoutOutsideLine(const QString &number, const QString &outsideLineDigit)
{
    // Example: with the setting "9", "9123456" becomes "123456"; with an empty setting or a
    // two-character one such as "90", the number comes back unchanged.
    if (!outsideLineDigit.isEmpty() && number.startsWith(outsideLineDigit) && outsideLineDigit.size() == 1)
        return number.mid(1);
    return number;
}

bool isTooShort(const QString &number)
{
    // Example: "1234" is too short, while "12345" is long enough to be logged and looked up.
    return number.size() <= 4;
}

QString withheld()
{
    return QStringLiteral("号码未显示");
}

QString unavailable()
{
    return QStringLiteral("号码不可用");
}

bool isNumber(const QString &callerId)
{
    return std::any_of(callerId.cbegin(), callerId.cend(),
                       [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

} // namespace CallerNumber
