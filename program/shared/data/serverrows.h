#pragma once

#include "boundsql.h"
#include "rowreader.h"

#include <QByteArray>
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QStringList>
#include <QVariantList>

#include <vector>

struct pg_conn;
struct pg_result;

// Statements on a PostgreSQL server through libpq itself, on the connection
// Qt's driver holds: the rows RowReader reads, and the statements with values
// Db::run, Db::insert and Db::scalar run. Qt's driver sends a statement as
// PREPARE, EXECUTE and DEALLOCATE (three round trips) and reads a
// forward-only query a row per message; here a statement is parsed, bound
// and run in one round trip and its rows come in one result, as SQLite's
// rows are stepped through its own library.
namespace ServerRows {

// The server connection under `db` when it is a server's, open, and not in
// the middle of another statement; null otherwise (Qt's driver then runs
// the statement as always).
pg_conn *handle(const QSqlDatabase &db);

// Every row of a statement, read at once.
class Rows
{
public:
    Rows(pg_conn *connection, const BoundSql &sql);
    ~Rows();
    Rows(const Rows &) = delete;
    Rows &operator=(const Rows &) = delete;

    // Whether the statement ran; error() says why not, as the server said.
    bool ok() const { return m_result != nullptr; }
    const QString &error() const { return m_error; }
    // The failure as Qt's driver reports one: the server's words and its
    // SQLSTATE (none when the connection was lost).
    QSqlError sqlError() const;
    // Whether every column is of a type read here as Qt's driver reads it:
    // numbers, truth values, bytes and texts. Dates and times Qt's driver
    // makes into its own values; such a statement is left to it.
    bool readable() const;

    int rows() const;
    int columns() const;
    // The column names as the server gives them (lower case unless quoted).
    QStringList names() const;
    // A cell as Qt's driver gives it: whole numbers and truth values as
    // integers, other numbers as reals, bytes as a blob, the rest as text.
    // Its bytes are valid while the rows are, a blob's until the next blob
    // of its column.
    RowReader::Cell cell(int row, int column) const;
    // The whole number in a cell; 0 when it holds none.
    qint64 integer(int row, int column) const;
    // A value as Qt's driver gives it, of the same type (a null one too).
    // Only for readable() rows.
    QVariant value(int row, int column) const;

private:
    pg_result *m_result = nullptr;
    QString m_error;
    QString m_state; // SQLSTATE of the failure
    QList<unsigned> m_types;
    mutable QList<QByteArray> m_bytes; // each column's last blob, unescaped
};

// `sql` with its '?' placeholders written as the server's $1, $2, …; a '?'
// inside quotes is left as it is.
QString numbered(const QString &sql);

// A statement's values as libpq takes them: each as the text the server
// reads for its parameter's type, bytes as they are, a missing value as null.
struct Parameters
{
    explicit Parameters(const QVariantList &values);
    int count() const { return int(values.size()); }

    std::vector<QByteArray> texts;
    std::vector<const char *> values;
    std::vector<int> lengths;
    std::vector<int> formats; // 0 text, 1 bytes
};

} // namespace ServerRows
