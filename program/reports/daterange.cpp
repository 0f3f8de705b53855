#include "daterange.h"

#include "shared/data/values/conversions.h"

BoundSql DateRange::condition(const QString &column) const
{
    // Dates are stored as ISO text, so text order is time order and a stored
    // time of day stays inside its day.
    return {QStringLiteral("%1 >= ? and %1 < ?").arg(column),
            {Convert::isoDate(first), Convert::isoDate(last.addDays(1))}};
}
