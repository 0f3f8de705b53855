#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

// How the caller-ID windows write days and call times: in the user's
// short-date form, the year forced to four digits where asked.
namespace CallDates {

// Replaces every occurrence of `search` in `text`, ignoring letter case, and
// goes on behind each replacement, so "y" -> "yyyy" stops after one pass.
void ReplaceAll(QString &text, const QString &search, const QString &replacement);

// The user's short-date pattern, with a two- or one-letter year widened to
// "yyyy" when `fourDigitYear` is set.
QString shortDatePattern(bool fourDigitYear);

// `date` in the user's short-date form.
QString FormatShortDate(const QDate &date, bool fourDigitYear);

// A day as the day box shows it back to a date: the widened pattern, the
// user's own, and the forms every date box accepts.
std::optional<QDate> readDay(const QString &text);

// A call's time as the day list shows it: yyyy/MM/dd HH:mm:ss with the user's
// date and time separators.
QString listTime(const QDateTime &moment);

// The ordinal of a list row: at least two digits and the user's decimal
// separator ("01.", "99.", "100.").
QString ordinal(int number);

// The time of day as the caller banner shows it (24-hour, hh:mm).
QString bannerTime(const QTime &time);

// A date and time in the user's general form: short date, then the time with seconds.
QString generalDateTime(const QDateTime &moment);

} // namespace CallDates
