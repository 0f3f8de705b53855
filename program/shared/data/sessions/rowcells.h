#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QVariant>

// Values of rows as a database session hands them over: one cell a value,
// with no QVariant made unless asked for. A list's page, a snapshot's keys and
// the analyses' million lines are read through these.
namespace RowReader {

// One value of a row as it is stepped.
struct Cell
{
    enum class Kind : quint8 { Null, Integer, Real, Text, Blob };
    Kind kind = Kind::Null;
    qint64 integer = 0;
    double real = 0;
    QByteArrayView bytes; // a text in UTF-8, or a blob; valid during the call only

    // The value as the program reads a stored one: whole numbers as qlonglong,
    // other numbers as double, texts as QString, bytes as QByteArray, and a
    // missing value as a null text.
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

// Writes rows into a block, growing its text buffer as needed; the buffer is
// cut to what it holds when the writer ends.
class BlockWriter
{
public:
    explicit BlockWriter(Block &block);
    ~BlockWriter();
    BlockWriter(const BlockWriter &) = delete;
    BlockWriter &operator=(const BlockWriter &) = delete;

    void add(const Cell *cells, int count);

private:
    Block &m_block;
    qsizetype m_used;
};

} // namespace RowReader
