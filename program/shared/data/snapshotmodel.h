#pragma once

#include "listquery.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>
#include <vector>

// A list of any size as a snapshot: the ordered keys of its rows are read
// once, when the list is set, and the list is exactly those rows, whatever
// other workstations write meanwhile. Rows are read a page at a time by key,
// as a view asks for them, each by a statement finished at once, so the list
// never holds the database file open. A row deleted since the snapshot shows
// empty; a row's key never changes under the operator.
class SnapshotModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // Small enough that the first screen reads little more than it shows.
    static constexpr int pageSize = 64;

    using QAbstractTableModel::QAbstractTableModel;

    // Takes the snapshot of `query`. False, with no rows, when it cannot run.
    bool setQuery(QSqlDatabase db, const ListQuery &query);
    void clear();

    const ListQuery &query() const { return m_query; }
    // The key of a row as the snapshot took it; 0 outside the list.
    qint64 keyAt(int row) const;
    // The value stored in a cell, as read from the database.
    QVariant value(int row, int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role = Qt::EditRole) override;

protected:
    // What the view shows of a stored value; the value itself by default.
    // Asked once a cell while its page is kept.
    virtual QVariant display(int column, const QVariant &stored) const;

private:
    using Row = QList<QVariant>;
    // A page as read: its cells in one block, texts in one buffer, so that a
    // page costs little more to read than the database takes to step it.
    struct Cell
    {
        qint64 integer = 0; // Integer
        double real = 0;    // Real
        qint32 at = 0;      // Text and Blob: where in `text`, how long
        qint32 size = 0;
        quint8 kind = 0;    // RowReader::Cell::Kind
    };
    struct Page
    {
        QByteArray text;
        QList<Cell> cells;    // row by row, every column
        QList<bool> present;  // false: the row is gone since the snapshot
        // What each cell shows, row by row, made when a view first asks for
        // it; a view asks again on every paint.
        std::vector<QVariant> shown;
    };
    Page *page(int number) const;
    QVariant stored(const Page &page, int row, int column) const;

    QString m_connection;
    ListQuery m_query;
    std::vector<qint64> m_keys;
    QStringList m_headers;
    mutable QHash<int, Page> m_pages;
    mutable QList<int> m_recent; // page numbers, most recently used last
    // The page asked for last: a view asks for the cells of one page in a row.
    mutable int m_lastNumber = -1;
    mutable Page *m_last = nullptr;
};
