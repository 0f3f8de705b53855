/*
 * Holds the rows read by LookupListEdit::rows, key first, and offers them for display and editing.
 * refresh replaces every row and remembers the connection. setData writes a changed cell through
 * LookupListEdit::update on that same connection, then rereads the list and swaps in the stored
 * version of that one row. The headers start as id followed by the column names, and the editor
 * replaces them.
 */
#include "lookuplistmodel.h"

#include "shared/data/values/conversions.h"

LookupListModel::LookupListModel(const LookupListEdit::ListDef &list, QObject *parent)
    : QAbstractTableModel(parent)
    , m_list(list)
{
    m_headers << QStringLiteral("id") << list.columns;
}

bool LookupListModel::refresh(Db::Connection db)
{
    beginResetModel();
    const auto rows = LookupListEdit::rows(db, m_list);
    // A failed read leaves the grid empty rather than showing the old rows.
    m_rows = rows.value_or(QList<QVariantList>());
    m_db = db;
    endResetModel();
    return rows.has_value();
}

qint64 LookupListModel::keyAt(int row) const
{
    // A row out of range gives 0.
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).value(0).toLongLong() : 0;
}

int LookupListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int LookupListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_headers.size());
}

QVariant LookupListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const QVariant stored = m_rows.at(index.row()).value(index.column());
    // Nulls show as empty text and doubles go through Convert::plainNumber, so the text compared
    // in setData is what the cell showed.
    if (stored.isNull())
        return QString();
    if (stored.typeId() == QMetaType::Double)
        return Convert::plainNumber(stored.toDouble());
    return stored;
}

bool LookupListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.column() == 0 || index.row() >= m_rows.size())
        return false;
    const QString typed = value.toString();
    // Committing the text exactly as shown writes nothing.
    if (typed == data(index, Qt::EditRole).toString())
        return true; // nothing changed
    const Db::Connection &db = m_db;
    const qint64 key = keyAt(index.row());
    // The model's column is one ahead of list.columns because of the key.
    const Result written = LookupListEdit::update(db, m_list, key, index.column() - 1, typed);
    if (!written) {
        emit writeFailed(written.error);
        return false;
    }
    // Show what was stored, converted as the column keeps it.
    if (const auto rows = LookupListEdit::rows(db, m_list)) {
        for (const QVariantList &row : *rows) {
            if (row.value(0).toLongLong() == key)
                m_rows[index.row()] = row;
        }
    }
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    return true;
}

Qt::ItemFlags LookupListModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() > 0)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant LookupListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headers.size())
        return m_headers.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool LookupListModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role)
{
    if (orientation != Qt::Horizontal || (role != Qt::EditRole && role != Qt::DisplayRole) || section < 0
        || section >= m_headers.size())
        return false;
    m_headers[section] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}
