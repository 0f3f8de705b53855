#pragma once

#include "shared/data/sessions/boundsql.h"

#include <QString>
#include <optional>
#include <vector>

// The physical limit the program is measured against: statements run straight
// through the database's own client library on a connection of its own to the
// same database, each prepared once and then bound and stepped again, every
// column of every row read.
// One for each engine the program runs on (RawSqlite for the file); the
// parts of the suite that measure against it work with any.
class RawDatabase
{
public:
    virtual ~RawDatabase() = default;

    virtual bool isOpen() const = 0;
    virtual QString lastError() const = 0;

    // Steps every row, reading each column as its stored type; the number of
    // rows, or -1 when the statement fails.
    virtual qint64 rows(const BoundSql &sql) = 0;
    // The whole-number first column of every row, as a list's keys are read;
    // nothing when the statement fails.
    virtual std::optional<std::vector<qint64>> keys(const BoundSql &sql) = 0;
    // Runs a statement whose rows are not wanted (a write, BEGIN, COMMIT).
    virtual bool exec(const BoundSql &sql) = 0;
};
