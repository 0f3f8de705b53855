#pragma once

#include "boundsql.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>
#include <optional>

// The rows of a list of any size, read a page at a time as a view asks for
// them. Each page is read by a statement of its own that is finished at once,
// so the list never holds the database file open: other workstations sharing
// the file can write while an operator scrolls.
class PagedSqlModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int pageSize = 256;

    using QAbstractTableModel::QAbstractTableModel;

    // Shows the rows of `sql` (which ends with its order). False, with no rows,
    // when the statement cannot run.
    bool setSql(QSqlDatabase db, const BoundSql &sql);
    void clear();

    const BoundSql &sql() const { return m_sql; }
    // The value stored in a cell, as read from the database.
    QVariant value(int row, int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role = Qt::EditRole) override;

protected:
    // What the view shows of a stored value; the value itself by default.
    virtual QVariant display(int column, const QVariant &stored) const;

private:
    using Page = QList<QList<QVariant>>;
    const Page *page(int number) const;

    QString m_connection;
    BoundSql m_sql;
    int m_rows = 0;
    QStringList m_headers;
    mutable QHash<int, Page> m_pages;
    mutable QList<int> m_recent; // page numbers, most recently used last
};

// The statement that counts the rows of a list.
BoundSql countOf(const BoundSql &list);
