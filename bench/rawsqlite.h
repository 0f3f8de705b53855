#pragma once

#include "rawdatabase.h"

#include <QHash>

struct sqlite3;
struct sqlite3_stmt;

// The raw side on the SQLite file: the SQLite library itself. Each statement
// is prepared the first time and then only bound and stepped again, as the
// program keeps its statements prepared.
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
    std::optional<std::vector<qint64>> keys(const BoundSql &sql) override;
    bool exec(const BoundSql &sql) override;

private:
    // The statement of `sql` with its values bound; null, with the reason
    // kept, when it cannot be prepared or bound.
    sqlite3_stmt *bound(const BoundSql &sql);
    // Steps `statement` to its end, handing each row to `row`; false, with
    // the reason kept, when a step fails. The statement is reset after.
    template<typename Row>
    bool step(sqlite3_stmt *statement, Row row);

    sqlite3 *m_handle = nullptr;
    QHash<QString, sqlite3_stmt *> m_prepared;
    QString m_error;
};
