#include "shared/data/values/conversions.h"

#include "shared/data/names/textfold.h"

#include <QLocale>
#include <cfenv>
#include <cmath>
#include <limits>

namespace Convert {

std::optional<TypedNumber> typedNumber(QStringView text)
{
    const QStringView t = text.trimmed();
    TypedNumber out;
    out.plain.reserve(t.size());
    bool point = false;
    int digits = 0;
    int zerosAtEnd = 0; // trailing zeros after the point
    for (qsizetype i = 0; i < t.size(); ++i) {
        // Full-width forms as the plain ones; no folding makes anything else a digit.
        const char32_t c = TextFold::narrowed(t[i].unicode());
        if (c >= u'0' && c <= u'9') {
            ++digits;
            if (point) {
                ++out.decimals;
                zerosAtEnd = c == u'0' ? zerosAtEnd + 1 : 0;
            }
            if (c != u'0' || out.significant > 0)
                ++out.significant;
        } else if (c == u'.' && !point) {
            point = true;
        } else if ((c == u'-' || c == u'+') && i == 0) {
        } else {
            return std::nullopt;
        }
        out.plain += QChar(char16_t(c));
    }
    if (digits == 0)
        return std::nullopt;
    out.decimals -= zerosAtEnd;
    out.significant -= zerosAtEnd;
    bool ok = false;
    out.value = QLocale::c().toDouble(out.plain, &ok);
    if (!ok || !std::isfinite(out.value))
        return std::nullopt;
    if (out.value == 0.0)
        out.value = 0.0; // no "-0"
    return out;
}

std::optional<double> toNumber(const QString &text)
{
    if (const auto typed = typedNumber(text))
        return typed->value;
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    double v = QLocale().toDouble(t, &ok);
    if (!ok)
        v = QLocale::c().toDouble(t, &ok);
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
    if (r >= limit || r < -limit)
        return std::nullopt;
    return static_cast<qint64>(r);
}

template<typename Int>
static std::optional<Int> narrow(double value)
{
    const auto whole = roundToWhole(value);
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
    // Amounts of at most four decimals (money is stored so), also without
    // it: the only such text that reads back as the value is its shortest.
    if (std::abs(value) < 1e11) {
        const double scaled = std::nearbyint(value * 10000);
        if (scaled / 10000 == value) {
            qint64 rest = qint64(std::abs(scaled));
            int decimals = 4;
            while (rest % 10 == 0) {
                rest /= 10;
                --decimals;
            }
            // Written from the last digit back: "-", whole part, ".", decimals.
            char16_t text[24];
            char16_t *at = text + 24;
            for (int written = 0; rest > 0 || written <= decimals; ++written) {
                if (written == decimals)
                    *--at = u'.';
                *--at = char16_t(u'0' + rest % 10);
                rest /= 10;
            }
            if (value < 0)
                *--at = u'-';
            return QString(reinterpret_cast<const QChar *>(at), text + 24 - at);
        }
    }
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
    if ((t.size() != 10 && t.size() != 19) || t[4] != u'-' || t[7] != u'-')
        return std::nullopt;
    const int year = digitsAt(t, 0, 4), month = digitsAt(t, 5, 2), day = digitsAt(t, 8, 2);
    const QDate date(year, month, day);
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
    if (const auto stored = fromStoredForm(t))
        return QDateTime(stored->date, stored->time.value_or(QTime(0, 0)));
    for (const char *format : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-ddTHH:mm:ss", "yyyy/M/d H:mm:ss",
                               "yyyy/M/d H:mm", "yyyy-M-d H:mm:ss", "yyyy-M-d H:mm"}) {
        const QDateTime dt = QDateTime::fromString(t, QLatin1String(format));
        if (dt.isValid())
            return dt;
    }
    if (const auto d = toDate(t))
        return QDateTime(*d, QTime(0, 0));
    return std::nullopt;
}

namespace {

// A short date format made of year, month and day numbers and separators
// ("yyyy/M/d", "dd.MM.yy"), taken apart once; QLocale takes the format apart
// on every call, and lists show a date on every row.
struct DatePattern
{
    enum Part : char { Year4 = 'Y', Year2 = 'y', Month = 'M', Month2 = 'N', Day = 'd', Day2 = 'D' };
    QLocale locale{QLocale::c()}; // whose format it is
    QString parts;           // a Part or a separator character, each
    bool numbersOnly = false; // false: QLocale formats it
};

DatePattern parsed(const QLocale &locale)
{
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    // Other digits than 0 to 9 are the locale's to write.
    DatePattern p{locale, {}, locale.zeroDigit() == QLatin1String("0")};
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i);
        qsizetype run = 1;
        while (i + run < format.size() && format.at(i + run) == c)
            ++run;
        if (c == u'y' && (run == 4 || run == 2))
            p.parts += QChar(run == 4 ? DatePattern::Year4 : DatePattern::Year2);
        else if (c == u'M' && run <= 2)
            p.parts += QChar(run == 1 ? DatePattern::Month : DatePattern::Month2);
        else if (c == u'd' && run <= 2)
            p.parts += QChar(run == 1 ? DatePattern::Day : DatePattern::Day2);
        else if (!c.isLetter() && c != u'\'') // a separator; never one of the letters above
            p.parts += QString(run, c);
        else
            p.numbersOnly = false;
        i += run;
    }
    if (p.parts.size() > 16) // a form of another kind than a short date's
        p.numbersOnly = false;
    return p;
}

// `value` (0..9999) in at least `width` digits, at `out`; the end.
char16_t *writeNumber(char16_t *out, int value, int width)
{
    char16_t digits[4];
    int n = 0;
    do {
        digits[n++] = char16_t(u'0' + value % 10);
        value /= 10;
    } while (value > 0 && n < 4);
    while (n < width)
        digits[n++] = u'0';
    while (n > 0)
        *out++ = digits[--n];
    return out;
}

} // namespace

QString shortDate(const QDate &date, QStringView after)
{
    const QLocale locale;
    thread_local DatePattern pattern;
    if (locale != pattern.locale || pattern.parts.isEmpty())
        pattern = parsed(locale);
    if (!pattern.numbersOnly || !date.isValid() || date.year() < 1 || date.year() > 9999 || after.size() > 32)
        return locale.toString(date, QLocale::ShortFormat) + after.toString();
    // At most 16 parts of at most four digits, and what follows.
    char16_t text[100];
    char16_t *end = text;
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day);
    for (qsizetype i = 0; i < pattern.parts.size(); ++i) {
        const QChar part = pattern.parts.at(i);
        switch (part.unicode()) {
        case DatePattern::Year4: end = writeNumber(end, year, 4); break;
        case DatePattern::Year2: end = writeNumber(end, year % 100, 2); break;
        case DatePattern::Month: end = writeNumber(end, month, 1); break;
        case DatePattern::Month2: end = writeNumber(end, month, 2); break;
        case DatePattern::Day: end = writeNumber(end, day, 1); break;
        case DatePattern::Day2: end = writeNumber(end, day, 2); break;
        default: *end++ = part.unicode(); break;
        }
    }
    for (const QChar c : after)
        *end++ = c.unicode();
    return QString(reinterpret_cast<const QChar *>(text), end - text);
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
