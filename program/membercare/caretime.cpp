/*
 * Turns typed moments into QDateTime values, and turns stored ones back into the text the dialogs
 * show and write. moment tries three readings in turn: a bare time of day, then a date and time
 * split at the last space, then a whole date-time through Convert. storedForm and both write
 * helpers build on moment, while shown and proposed format values for display.
 */
#include "caretime.h"

#include "shared/data/values/conversions.h"
#include "shared/data/saves/rowvalues.h"

namespace CareTime {
namespace {

std::optional<QTime> timeOfDay(const QString &text)
{
    // H:mm:ss is tried before H:mm, so "9:05:30" keeps its seconds and "9:05" still parses.
    for (const char *format : {"H:mm:ss", "H:mm"}) {
        const QTime t = QTime::fromString(text, QLatin1String(format));
        if (t.isValid())
            return t;
    }
    return std::nullopt;
}

} // namespace

std::optional<QDateTime> moment(const QString &text, const QDate &today)
{
    // simplified collapses runs of spaces, so a date and time typed with several spaces still
    // splits at a single space.
    const QString t = text.simplified();
    if (t.isEmpty())
        return std::nullopt;
    if (const auto time = timeOfDay(t))
        return QDateTime(today, *time);
    // A date in the user's own format followed by a time: both count.
    const qsizetype space = t.lastIndexOf(QLatin1Char(' '));
    // space > 0 skips text with no space or a leading one. If either half fails, the whole text
    // still gets a last try as a date-time.
    if (space > 0) {
        const auto date = Convert::toDate(t.left(space));
        const auto time = timeOfDay(t.mid(space + 1));
        if (date && time)
            return QDateTime(*date, *time);
    }
    return Convert::toDateTime(t);
}

bool isBlankOrMoment(const QString &text, const QDate &today)
{
    return text.trimmed().isEmpty() || moment(text, today).has_value();
}

QString proposed(const QDateTime &moment)
{
    return Convert::shortDate(moment.date()) + moment.time().toString(QStringLiteral(" HH:mm:ss"));
}

QString shown(const QVariant &stored)
{
    if (stored.isNull())
        return {};
    const QString text = stored.toString();
    const auto m = Convert::toDateTime(text);
    if (!m)
        return text;
    // Midnight counts as no stored time, so a date stored alone shows without 00:00:00.
    if (m->time() == QTime(0, 0))
        return Convert::shortDate(m->date());
    return proposed(*m);
}

QString stored(const QDateTime &moment)
{
    return Convert::isoDateTime(moment);
}

std::optional<QString> storedForm(const QString &text, const QDate &today)
{
    const auto m = moment(text, today);
    if (!m)
        return std::nullopt;
    // Every time of day is written with a colon; no date form has one.
    if (!text.contains(QLatin1Char(':')) && m->time() == QTime(0, 0))
        return Convert::isoDate(m->date());
    return stored(*m);
}

void write(RowValues &row, const QString &column, const QString &text, const QDate &today)
{
    if (const auto form = storedForm(text, today))
        row.setValue(column, *form);
}

void writeFreeText(RowValues &row, const QString &column, const QString &text, const QDate &today)
{
    // Blank or unreadable text is written exactly as typed, so an empty box writes an empty value.
    row.setValue(column, storedForm(text, today).value_or(text));
}

} // namespace CareTime
