#pragma once

#include "rawdatabase.h"

struct sqlite3;

// The raw side on the SQLite file: the SQLite library itself.
class RawSqlite : public RawDatabase
{
public:
    explicit RawSqlite(const QString &path);
    ~RawSqlite() override;
    RawSqlite(const RawSqlite &) = delete;
    RawSqlite &operator=(const RawSqlite &) = delete;

    bool isOpen() const override { return m_handle != nullptr; }
    QString lastError() const override { return m_error; }

    qint64 rows(const BoundSql &sql) override;
    std::vector<qint64> keys(const BoundSql &sql) override;
    bool exec(const BoundSql &sql) override;

private:
    struct Statement;
    bool prepare(const BoundSql &sql, Statement &statement);

    sqlite3 *m_handle = nullptr;
    QString m_error;
};
