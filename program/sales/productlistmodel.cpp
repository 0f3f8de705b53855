/*
 * Holds product rows, each a list of values in ProductCatalogue::columns() order, and shows them
 * as text in a table view. Rows come from setQuery, or from the static read followed by setRows,
 * so a read can run on another connection and be shown later. An edited cell goes through
 * ProductCatalogue::change and then the row is read again, so the cell shows what the database
 * holds even after a refusal. Column 0 holds the key and is never editable.
 */
#include "productlistmodel.h"

#include "storedtext.h"

#include "shared/data/values/conversions.h"
#include "shared/data/sessions/database.h"
#include "shared/data/sessions/dbtrouble.h"


namespace {

// Takes one value per catalogue column, by position, so every statement read through here must
// select columns() in that order; the key lands at index 0, where keyAt finds it.
QVariantList rowOf(const Db::Query &q)
{
    QVariantList row;
    for (int c = 0; c < ProductCatalogue::columns().size(); ++c)
        row << q.value(c);
    return row;
}

} // namespace

// A failed read still resets the model, to no rows, so rows from before never stay on show.
bool ProductListModel::setQuery(Db::Connection db, const BoundSql &sql)
{
    std::optional<Rows> rows = read(db, sql);
    setRows(db, rows.value_or(Rows()));
    return rows.has_value();
}

std::optional<ProductListModel::Rows> ProductListModel::read(const Db::Connection &db, const BoundSql &sql,
                                                              QString *error)
{
    Db::Query q(db);
    // `error` is written only when the statement fails and a pointer was given.
    if (!q.exec(sql)) {
        if (error)
            *error = DbTrouble::said(q.lastError());
        return std::nullopt;
    }
    Rows rows;
    while (q.next())
        rows << rowOf(q);
    return rows;
}

void ProductListModel::setRows(Db::Connection db, Rows rows)
{
    // Both the connection and the rows change inside the reset: later edits write through m_db, so
    // it must be the connection the rows were read from.
    beginResetModel();
    m_db = db;
    m_rows = std::move(rows);
    endResetModel();
}

qint64 ProductListModel::keyAt(int row) const
{
    // A row outside the list gives key 0, e.g. row -1 or row == size.
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).value(0).toLongLong() : 0;
}

QString ProductListModel::textAt(int row, int column) const
{
    return row >= 0 && row < m_rows.size() ? storedText(m_rows.at(row).value(column)) : QString();
}

int ProductListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ProductListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(ProductCatalogue::columns().size());
}

QVariant ProductListModel::data(const QModelIndex &index, int role) const
{
    // Display and edit roles give the same text, so an editor opens with what the cell showed.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return textAt(index.row(), index.column());
}

QVariant ProductListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return ProductCatalogue::captions().value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags ProductListModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (m_editable && index.isValid() && index.column() > 0)
        f |= Qt::ItemIsEditable;
    return f;
}

bool ProductListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!m_editable || role != Qt::EditRole || !index.isValid() || index.column() == 0)
        return false;
    const QString text = value.toString();
    // Committing the text the cell already shows writes nothing and counts as accepted.
    if (text == textAt(index.row(), index.column()))
        return true;
    // The column name is picked by the view's column index, which works only while the view's
    // columns follow columns().
    const Result written = ProductCatalogue::change(m_db, keyAt(index.row()), ProductCatalogue::columns().at(index.column()), text);
    // The row is read again whether or not the write succeeded, so a refused value is replaced by
    // the stored one; the whole row is signalled because readRow replaces all of its values.
    readRow(index.row());
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    // Returning false tells the view the edit was not taken, after changeFailed has carried the
    // reason.
    if (!written) {
        emit changeFailed(written.error);
        return false;
    }
    return true;
}

bool ProductListModel::readRow(int row)
{
    Db::Query q(m_db);
    BoundSql sql{QStringLiteral("select ") + ProductCatalogue::columns().join(QLatin1Char(','))
                     + QStringLiteral(" from product where id = ?"),
                 {keyAt(row)}};
    // When the product is gone or the read fails, the row keeps its old values.
    if (!q.exec(sql) || !q.next())
        return false;
    m_rows[row] = rowOf(q);
    return true;
}
