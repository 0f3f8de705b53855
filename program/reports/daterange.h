#pragma once

#include "shared/data/sessions/boundsql.h"

#include <QDate>

// The dates an analysis or report covers: from 00:00 of the first day up to,
// but not including, 00:00 of the day after the last, so that a row dated at
// midnight after the last day belongs to the next range and not to this one.
struct DateRange
{
    QDate first;
    QDate last;

    // "<column> >= ? and <column> < ?" with both bounds bound as ISO dates.
    BoundSql condition(const QString &column) const;
};
