#pragma once

#include "shared/data/sessions/session.h"

#include <QByteArray>
#include <QHash>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace Db {

// A session with a SQLite file: rollback-journal mode, with a busy timeout,
// since several workstations may share the file.
class SqliteSession final : public Session
{
public:
    // Unchanged reads the file as it stands, without locks and without
    // playing back a journal left beside it: for a look at a file that may
    // not be the program's, which must stay byte for byte as it was.
    enum class Mode { ReadWrite, ReadOnly, Unchanged };

    // How long a statement waits for another workstation's lock on the file.
    static constexpr int busyTimeoutMs = 5000;

    // Opens the file at `path`, which must exist: a file is never made here.
    // Null, with SQLite's error in `error`, when it cannot be opened.
    static std::unique_ptr<SqliteSession> open(const QString &path, Mode mode, QSqlError *error);
    ~SqliteSession() override;

    Dialect::Engine engine() const override { return Dialect::Engine::Sqlite; }
    QString where() const override { return m_path; }
    QString name() const override { return m_path; }
    Outcome run(const BoundSql &sql, RowSink *sink = nullptr) override;
    bool isLost() const override { return false; }
    bool stillThere() override { return true; }
    void interrupt() override;
    void endWhen(std::function<bool()> stopped) override;
    BoundSql tablesSql() const override;
    BoundSql columnsSql(const QString &table) const override;

    // Whether SQLite took the file for reading only: the account may not
    // write it (or the disk is mounted read-only).
    bool isReadOnly() const;

private:
    SqliteSession(sqlite3 *db, QString path);
    QSqlError error(int code) const;
    // A statement prepared before and kept, or prepared now; null when it
    // cannot be prepared (`rc` says why) or holds nothing to run.
    sqlite3_stmt *prepared(const QString &sql, int *rc);
    // Keeps a statement that ran for its next run.
    void keep(const QString &sql, sqlite3_stmt *statement);

    // The statements a counter runs again and again (a sale's, a list's
    // pages) are prepared once.
    static constexpr int preparedKept = 64;

    sqlite3 *m_db;
    QString m_path;
    QHash<QString, sqlite3_stmt *> m_prepared;
    std::function<bool()> m_stopped;
};

} // namespace Db
