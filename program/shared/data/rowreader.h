#pragma once

#include "boundsql.h"

#include <QByteArrayView>
#include <QList>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>
#include <vector>

// Reads the rows of a statement as fast as the database allows: a list's
// snapshot reads hundreds of thousands of keys at once, its pages are read on
// every scroll, and the analyses read a million lines. On SQLite it steps the
// statement through the library itself, without a QVariant a value; other
// drivers go through QSqlQuery.
namespace RowReader {

// The whole-number first column of every row. Nothing, with the driver's
// reason in `error` when given, when the statement fails; `progress`, when
// given, hears the rows read so far now and then.
std::optional<std::vector<qint64>> keys(QSqlDatabase db, const BoundSql &sql, QString *error = nullptr,
                                        const std::function<void(qint64 rowsRead)> &progress = {});

// The names of a statement's columns as the driver names its fields ("b.id"
// is "id"), without reading a row; nothing, with the driver's reason in
// `error` when given, when the statement cannot run.
std::optional<QStringList> columnNames(QSqlDatabase db, const BoundSql &sql, QString *error = nullptr);

// One value of a row as it is stepped.
struct Cell
{
    enum class Kind : quint8 { Null, Integer, Real, Text, Blob };
    Kind kind = Kind::Null;
    qint64 integer = 0;
    double real = 0;
    QByteArrayView bytes; // a text in UTF-8, or a blob; valid during the call only

    // The value as the SQL driver gives it.
    QVariant toVariant() const;
    // The value as text, as QVariant::toString() gives it ("" for null).
    QString toString() const;
};

// The text of a column whose equal values come one after another (rows
// sorted by it, lines of one record): made once a run of equal values rather
// than once a row.
class RepeatedText
{
public:
    const QString &of(const Cell &cell);

private:
    bool m_any = false;
    Cell::Kind m_kind = Cell::Kind::Null;
    QByteArray m_bytes;
    QString m_text;
};

// Rows as read, in one block: every cell of every row in one list, the texts
// in one buffer. A page of a list costs little more to read into it than the
// database takes to step the rows.
struct Block
{
    // Sixteen bytes a cell: a page is written as fast as it is stepped.
    struct Value
    {
        // Integer: the number; Real: its bits; Text and Blob: where in
        // `text` (the low half) and how long (the high half).
        quint64 bits = 0;
        Cell::Kind kind = Cell::Kind::Null;
    };
    int columns = 0;
    int rows = 0;
    QList<Value> values; // row by row, every column
    QByteArray text;

    // A cell as read; its bytes are valid while the block is.
    Cell cell(int row, int column) const;
    // The whole-number first column of a row: a list's key.
    qint64 key(int row) const { return qint64(values.at(qsizetype(row) * columns).bits); }
};

// Steps every row of a statement into `block`, after the rows it holds. False,
// with the driver's reason in `error` when given, when the statement fails.
bool readBlock(QSqlDatabase db, const BoundSql &sql, Block &block, QString *error = nullptr);

// Steps every row of a statement, handing each row's cells to `row`. False,
// with the driver's reason in `error` when given, when the statement fails.
bool eachRow(QSqlDatabase db, const BoundSql &sql, const std::function<void(const QList<Cell> &)> &row,
             QString *error = nullptr);

} // namespace RowReader
