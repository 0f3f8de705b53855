/*
 * Parses and formats the numbers and dates users type and the database stores. Numbers are read in
 * the user's locale, then in the C locale, and are refused when not finite. Rounding is
 * ties-to-even, with a range check before each narrowing to a smaller integer. Dates are tried
 * against the locale's short format, a few fixed numeric and Chinese forms, then the locale's long
 * format, and a trailing time of day is dropped. toDateTime tries the fixed stored form first,
 * then a list of formats, then a bare date at midnight.
 */
#include "conversions.h"

#include <QLocale>
#include <cfenv>
#include <cmath>
#include <limits>

namespace Convert {

std::optional<double> toNumber(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    // Text the user's locale refuses gets a second try in the C locale.
    double v = QLocale().toDouble(t, &ok);
    if (!ok)
        v = QLocale::c().toDouble(t, &ok);
    // Text that reads as infinity or NaN counts as no number.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

bool isNumber(const QString &text)
{
    return toNumber(text).has_value();
}

std::optional<qint64> roundToWhole(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    // The rounding mode is the process default, ties to even.
    const double r = std::nearbyint(value);
    // 2^63 itself does not fit; compare against it as a double, which is exact.
    constexpr double limit = 9223372036854775808.0;
    // Ties go to even, so 2.5 gives 2 and 3.5 gives 4. -2^63 itself passes, because it equals
    // qint64's minimum.
    if (r >= limit || r < -limit)
        return std::nullopt;
    return static_cast<qint64>(r);
}

template<typename Int>
static std::optional<Int> narrow(double value)
{
    const auto whole = roundToWhole(value);
    // The value is rounded first, then range-checked: for qint16, 32767.4 gives 32767, while
    // 32767.6 rounds to 32768 and is refused.
    if (!whole || *whole < std::numeric_limits<Int>::min() || *whole > std::numeric_limits<Int>::max())
        return std::nullopt;
    return static_cast<Int>(*whole);
}

std::optional<qint16> toInt16(double value) { return narrow<qint16>(value); }
std::optional<qint32> toInt32(double value) { return narrow<qint32>(value); }

std::optional<qint16> textToInt16(const QString &text)
{
    const auto n = toNumber(text);
    return n ? toInt16(*n) : std::nullopt;
}

std::optional<qint32> textToInt32(const QString &text)
{
    const auto n = toNumber(text);
    return n ? toInt32(*n) : std::nullopt;
}

double roundHalfEven(double value, int decimals)
{
    if (!std::isfinite(value))
        return value;
    const double scale = std::pow(10.0, decimals);
    const double scaled = value * scale;
    // Beyond 2^52 a double has no fractional part left to round.
    if (std::fabs(scaled) >= 4503599627370496.0)
        return value;
    // With 2 decimals, 0.125 scales to 12.5, rounds to even 12 and divides back to 0.12.
    const double r = std::nearbyint(scaled) / scale;
    return r == 0.0 ? 0.0 : r; // no "-0"
}

QString plainNumber(double value)
{
    if (value == 0.0)
        return QStringLiteral("0");
    // Whole numbers, most amounts and counts, without the float formatter.
    if (std::abs(value) < 9007199254740992.0 && value == std::trunc(value))
        return QString::number(qint64(value));
    // Any other value gets the shortest digits that read back to the same double, with a point and
    // without the locale's grouping.
    return QLocale::c().toString(value, 'f', QLocale::FloatingPointShortest);
}

static std::optional<QDate> fromFormat(const QString &text, const QString &format)
{
    QDate d = QDate::fromString(text, format);
    if (!d.isValid())
        return std::nullopt;
    // Two-digit years: 00-29 belong to this century, as users expect.
    if (!format.contains(QLatin1String("yyyy")) && format.contains(QLatin1String("yy")) && d.year() < 1930)
        d = d.addYears(100);
    return d;
}

static std::optional<QDate> dateOnly(const QString &t)
{
    const QLocale locale;
    // The locale's short format is tried first, so the user's own order of day and month wins over
    // the fixed forms that follow.
    for (const QString &format : {locale.dateFormat(QLocale::ShortFormat), QStringLiteral("yyyy-M-d"),
                                  QStringLiteral("yyyy/M/d"), QStringLiteral("yyyy年M月d日")}) {
        if (auto d = fromFormat(t, format))
            return d;
    }
    // The long form names the weekday in the user's language.
    const QDate d = locale.toDate(t, QLocale::LongFormat);
    if (d.isValid())
        return d;
    return std::nullopt;
}

std::optional<QDate> toDate(const QString &text)
{
    const QString t = text.simplified();
    if (t.isEmpty())
        return std::nullopt;
    if (auto d = dateOnly(t))
        return d;
    // A date with a time of day ("2026-5-1 10:00"): the date counts.
    const qsizetype space = t.indexOf(QLatin1Char(' '));
    // The text is split only at its first space: "2026-5-1 10:00" gives the date "2026-5-1" and
    // the time "10:00".
    if (space > 0) {
        const QString time = t.mid(space + 1);
        const bool isTime = QTime::fromString(time, QStringLiteral("H:mm")).isValid()
                            || QTime::fromString(time, QStringLiteral("H:mm:ss")).isValid();
        if (isTime)
            return dateOnly(t.left(space));
    }
    return std::nullopt;
}

bool isDate(const QString &text)
{
    return toDate(text).has_value();
}

// The whole number of `count` ASCII digits at `from`, or -1.
static int digitsAt(QStringView t, qsizetype from, qsizetype count)
{
    int n = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = t[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        n = n * 10 + (c - u'0');
    }
    return n;
}

std::optional<StoredForm> fromStoredForm(QStringView t)
{
    // Only "yyyy-MM-dd" (10 characters) or "yyyy-MM-dd HH:mm:ss" (19 characters) with zero-padded
    // fields is accepted. The length is checked before t[4] and t[7] are read, so both are in
    // range.
    if ((t.size() != 10 && t.size() != 19) || t[4] != u'-' || t[7] != u'-')
        return std::nullopt;
    const int year = digitsAt(t, 0, 4), month = digitsAt(t, 5, 2), day = digitsAt(t, 8, 2);
    const QDate date(year, month, day);
    // A non-digit year gives -1, and QDate could treat year -1 as valid, so the year is checked on
    // its own. A month or day of -1 already makes the date invalid.
    if (year < 0 || !date.isValid())
        return std::nullopt;
    if (t.size() == 10)
        return StoredForm{date, std::nullopt};
    if (t[10] != u' ' || t[13] != u':' || t[16] != u':')
        return std::nullopt;
    const QTime time(digitsAt(t, 11, 2), digitsAt(t, 14, 2), digitsAt(t, 17, 2));
    if (!time.isValid()) // a field that is no digits is -1, never valid
        return std::nullopt;
    return StoredForm{date, time};
}

std::optional<QDateTime> toDateTime(const QString &text)
{
    const QString t = text.trimmed();
    // A stored date with no time becomes midnight.
    if (const auto stored = fromStoredForm(t))
        return QDateTime(stored->date, stored->time.value_or(QTime(0, 0)));
    for (const char *format : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-ddTHH:mm:ss", "yyyy/M/d H:mm:ss",
                               "yyyy/M/d H:mm", "yyyy-M-d H:mm:ss", "yyyy-M-d H:mm"}) {
        const QDateTime dt = QDateTime::fromString(t, QLatin1String(format));
        if (dt.isValid())
            return dt;
    }
    // A bare date in any form toDate accepts also becomes midnight.
    if (const auto d = toDate(t))
        return QDateTime(*d, QTime(0, 0));
    return std::nullopt;
}

QString shortDate(const QDate &date)
{
    return QLocale().toString(date, QLocale::ShortFormat);
}

QString isoDate(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString isoDateTime(const QDateTime &moment)
{
    return moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace Convert
