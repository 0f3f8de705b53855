#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>

class RowValues;

// The dates and times typed into the member-care dialogs (interaction times,
// the follow-up time, feedback dates): what they mean, how they are proposed
// and how stored ones are shown again.
namespace CareTime {

// A typed date, time of day or both. A time alone falls on `today`; a date
// alone starts at midnight. Nothing for blank text or text that is neither.
std::optional<QDateTime> moment(const QString &text, const QDate &today);

// Blank (empty after trimming), or a date, a time or both.
bool isBlankOrMoment(const QString &text, const QDate &today);

// A moment as the dialogs propose it: short date, then the time with seconds.
QString proposed(const QDateTime &moment);

// A stored date or date and time, shown in the short date format, with the
// time of day only when one is stored. Text that is no date is shown as it is.
QString shown(const QVariant &stored);

// The stored form of a moment.
QString stored(const QDateTime &moment);

// The stored form of a typed date, time or both: yyyy-MM-dd for a date
// alone, so that lists show no time nobody typed; yyyy-MM-dd HH:mm:ss when a
// time was typed. Nothing for text that is neither.
std::optional<QString> storedForm(const QString &text, const QDate &today);

// Writes a typed date or moment into its column, in its stored form; blank
// text leaves the column (its default on insert, unchanged on update), and so
// does other text, which the dialogs refuse before they write.
void write(RowValues &row, const QString &column, const QString &text, const QDate &today);

// Writes a box of free text that usually holds a moment: a moment in its
// stored form, anything else (blank included) as typed.
void writeFreeText(RowValues &row, const QString &column, const QString &text, const QDate &today);

} // namespace CareTime
