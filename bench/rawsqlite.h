#pragma once

#include "shared/data/boundsql.h"

#include <QString>
#include <vector>

struct sqlite3;

// The physical limit the program is measured against: statements run straight
// through the SQLite library on a connection of its own to the same file,
// prepared, bound and stepped, every column of every row read.
class RawSqlite
{
public:
    explicit RawSqlite(const QString &path);
    ~RawSqlite();
    RawSqlite(const RawSqlite &) = delete;
    RawSqlite &operator=(const RawSqlite &) = delete;

    bool isOpen() const { return m_handle != nullptr; }
    QString lastError() const { return m_error; }

    // Steps every row, reading each column as its stored type; the number of
    // rows, or -1 when the statement fails.
    qint64 rows(const BoundSql &sql);
    // The whole-number first column of every row, as a list's keys are read.
    std::vector<qint64> keys(const BoundSql &sql);
    // Runs a statement whose rows are not wanted (a write, BEGIN, COMMIT).
    bool exec(const BoundSql &sql);

private:
    struct Statement;
    bool prepare(const BoundSql &sql, Statement &statement);

    sqlite3 *m_handle = nullptr;
    QString m_error;
};
