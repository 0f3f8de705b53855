/*
 * Builds date and time strings and patterns from the user's locale for the caller-ID windows.
 * Patterns come from QLocale's short formats. listPattern() keeps only their separators and fills
 * in a fixed year-month-day order, while shortDatePattern() widens the year field through
 * ReplaceAll.
 */
#include "calldates.h"

#include "shared/data/values/conversions.h"

#include <QLocale>

namespace CallDates {
namespace {

// The first character of a pattern that is not a format letter.
QChar separatorOf(const QString &pattern, QChar fallback)
{
    // For the pattern "dd.MM.yyyy" this returns '.'. A pattern of only letters and spaces gives
    // the fallback.
    for (const QChar c : pattern) {
        if (!c.isLetter() && !c.isSpace())
            return c;
    }
    return fallback;
}

QString listPattern()
{
    const QLocale locale;
    const QChar date = separatorOf(locale.dateFormat(QLocale::ShortFormat), QLatin1Char('/'));
    const QChar time = separatorOf(locale.timeFormat(QLocale::ShortFormat), QLatin1Char(':'));
    // With '.' and ':' as separators this yields "yyyy.MM.dd HH:mm:ss".
    return QStringLiteral("yyyy%1MM%1dd HH%2mm%2ss").arg(date, time);
}

} // namespace

void ReplaceAll(QString &text, const QString &search, const QString &replacement)
{
    // An empty search would match at every position and never end the loop.
    if (search.isEmpty())
        return;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(search, from, Qt::CaseInsensitive);
        if (at < 0)
            return;
        text.replace(at, search.size(), replacement);
        // The search resumes after the inserted text. So "y/M/d" with y -> yyyy becomes
        // "yyyy/M/d", and the new y's are not matched again.
        from = at + replacement.size();
    }
}

QString shortDatePattern(bool fourDigitYear)
{
    QString pattern = QLocale().dateFormat(QLocale::ShortFormat);
    if (!fourDigitYear || pattern.contains(QLatin1String("yyyy")))
        return pattern;
    // The longest year run is tested first. Replacing "y" in a "yy" pattern would give eight y's
    // instead of four.
    if (pattern.contains(QLatin1String("yyy")))
        ReplaceAll(pattern, QStringLiteral("yyy"), QStringLiteral("yyyy"));
    else if (pattern.contains(QLatin1String("yy")))
        ReplaceAll(pattern, QStringLiteral("yy"), QStringLiteral("yyyy"));
    else if (pattern.contains(QLatin1Char('y')))
        ReplaceAll(pattern, QStringLiteral("y"), QStringLiteral("yyyy"));
    return pattern;
}

QString FormatShortDate(const QDate &date, bool fourDigitYear)
{
    return QLocale().toString(date, shortDatePattern(fourDigitYear));
}

std::optional<QDate> readDay(const QString &text)
{
    const QString t = text.trimmed();
    // The user's own form first: its two-digit years belong to this century.
    if (const auto d = Convert::toDate(t))
        return d;
    // The widened pattern is tried only after Convert::toDate fails. If it also gives an invalid
    // date, the result is nullopt.
    const QDate wide = QLocale().toDate(t, shortDatePattern(true));
    if (wide.isValid())
        return wide;
    return std::nullopt;
}

QString listTime(const QDateTime &moment)
{
    return QLocale().toString(moment, listPattern());
}

QString ordinal(int number)
{
    // The number is padded to two digits, so 7 gives "07" and 100 stays "100", then the locale's
    // decimal separator follows.
    return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0')) + QLocale().decimalPoint();
}

QString bannerTime(const QTime &time)
{
    return time.toString(QStringLiteral("HH:mm"));
}

QString generalDateTime(const QDateTime &moment)
{
    // H drops the hour's leading zero, so five past nine gives "9:05:00".
    return Convert::shortDate(moment.date()) + QLatin1Char(' ') + moment.time().toString(QStringLiteral("H:mm:ss"));
}

} // namespace CallDates
