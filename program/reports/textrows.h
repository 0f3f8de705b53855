#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <vector>

// Rows of text cells, kept compact: a report's million rows of a dozen cells
// take the bytes of their texts, not an object for every cell, and go in one
// piece when they are let go.
class TextRows
{
public:
    TextRows() = default;
    TextRows(std::initializer_list<QStringList> rows);

    void append(const QStringList &cells);
    TextRows &operator<<(const QStringList &cells)
    {
        append(cells);
        return *this;
    }

    qsizetype size() const { return qsizetype(m_ends.size()); }
    qsizetype count() const { return size(); }
    bool isEmpty() const { return m_ends.empty(); }
    // A cell's text; empty outside the rows or past the row's cells.
    QString cell(qsizetype row, qsizetype column) const;
    // A row's cells; empty outside the rows.
    QStringList at(qsizetype row) const;
    QStringList last() const { return at(size() - 1); }
    QList<QStringList> all() const;

    bool operator==(const TextRows &other) const { return m_text == other.m_text && m_ends == other.m_ends; }

    class const_iterator
    {
    public:
        const_iterator(const TextRows *rows, qsizetype row)
            : m_rows(rows)
            , m_row(row)
        {
        }
        QStringList operator*() const { return m_rows->at(m_row); }
        const_iterator &operator++()
        {
            ++m_row;
            return *this;
        }
        bool operator!=(const const_iterator &other) const { return m_row != other.m_row; }

    private:
        const TextRows *m_rows;
        qsizetype m_row;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    // The row's bytes: its cells in UTF-8, each followed by the separator.
    QByteArrayView bytesOf(qsizetype row) const;

    QByteArray m_text;
    std::vector<qsizetype> m_ends; // where each row ends in m_text
};
