#pragma once

#include "rawdatabase.h"

#include <QByteArray>
#include <QHash>

struct pg_conn;
struct pg_result;

// The raw side on a PostgreSQL server: libpq itself, on a connection of its
// own. Each statement is prepared (parsed) once on it and then bound and run
// in one round trip, as the program keeps its statements prepared; its values
// are bound as text, and every column of every row read as the text the
// server sends.
class RawPostgres : public RawDatabase
{
public:
    // `conninfo`: libpq's key=value connection string.
    explicit RawPostgres(const QString &conninfo);
    ~RawPostgres() override;
    RawPostgres(const RawPostgres &) = delete;
    RawPostgres &operator=(const RawPostgres &) = delete;

    bool isOpen() const override { return m_connection != nullptr; }
    QString lastError() const override { return m_error; }

    qint64 rows(const BoundSql &sql) override;
    std::optional<std::vector<qint64>> keys(const BoundSql &sql) override;
    bool exec(const BoundSql &sql) override;

    // The server's version, as it reports it ("15.18").
    QString serverVersion() const;

private:
    // Runs `sql`; null, with the reason kept, when it fails.
    pg_result *run(const BoundSql &sql);

    pg_conn *m_connection = nullptr;
    QHash<QString, QByteArray> m_prepared; // statement names by their text
    QString m_error;
};
