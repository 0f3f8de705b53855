/*
 * A table model over any SQL list. setSql reads only the column names and a row count. Rows come
 * later, 256 at a time, by limit and offset on the connection looked up by name. Up to 16 pages
 * are cached, and the least recently used is evicted first. Subclasses change shown values through
 * display.
 */
#include "pagedsqlmodel.h"

#include "database.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <limits>

namespace {
// Pages kept in memory; the rest are read again when scrolled back to.
constexpr int pagesKept = 16;
} // namespace

BoundSql countOf(const BoundSql &list)
{
    // The order does not change the count; without it the database need not
    // sort the rows to count them.
    QString sql = list.sql;
    const qsizetype order = sql.lastIndexOf(QLatin1String(" order by "), -1, Qt::CaseInsensitive);
    // The order is cut only when its tail has no '?', whose bound value would then be missing, and
    // no ')', which marks an order inside a subquery or call. For example, "select a from t order
    // by a" counts as "select count(*) from (select a from t)".
    if (order > 0 && !sql.mid(order).contains(QLatin1Char('?')) && !sql.mid(order).contains(QLatin1Char(')')))
        sql.truncate(order);
    return {QStringLiteral("select count(*) from (") + sql + QLatin1Char(')'), list.values};
}

bool PagedSqlModel::setSql(QSqlDatabase db, const BoundSql &sql)
{
    // All state is reset first, so a statement that fails leaves an empty model.
    beginResetModel();
    m_connection.clear();
    m_sql = {};
    m_rows = 0;
    m_headers.clear();
    m_pages.clear();
    m_recent.clear();

    bool ok = false;
    if (db.isValid()) {
        // The column names, from a statement that reads no row.
        QSqlQuery probe(db);
        if (Db::exec(probe, sql + QStringLiteral(" limit 0"))) {
            const QSqlRecord columns = probe.record();
            // The probe is finished before the count runs, so no statement stays open on the file.
            probe.finish();
            const auto count = Db::scalar(db, countOf(sql));
            if (count) {
                for (int i = 0; i < columns.count(); ++i)
                    m_headers << columns.fieldName(i);
                // Counts above INT_MAX are capped to fit rowCount.
                m_rows = static_cast<int>(qMin<qint64>(count->toLongLong(), std::numeric_limits<int>::max()));
                // The connection is kept by name and looked up again on each read, so no handle is
                // held between reads.
                m_connection = db.connectionName();
                m_sql = sql;
                ok = true;
            }
        }
    }
    endResetModel();
    return ok;
}

void PagedSqlModel::clear()
{
    setSql({}, {});
}

const PagedSqlModel::Page *PagedSqlModel::page(int number) const
{
    auto found = m_pages.constFind(number);
    if (found != m_pages.constEnd()) {
        // A hit moves the page to the end of the use order.
        m_recent.removeOne(number);
        m_recent.append(number);
        return &found.value();
    }
    if (m_connection.isEmpty())
        return nullptr;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    // The offset is computed in 64 bits so page numbers times 256 cannot overflow int.
    if (!Db::exec(q, m_sql + BoundSql{QStringLiteral(" limit ? offset ?"), {pageSize, qint64(number) * pageSize}}))
        return nullptr;
    Page rows;
    while (q.next()) {
        QList<QVariant> row;
        row.reserve(m_headers.size());
        for (int c = 0; c < m_headers.size(); ++c)
            row.append(q.value(c));
        rows.append(row);
    }
    q.finish();
    // At 16 pages the least recently used, at the front of m_recent, is dropped. A failed read is
    // never cached, so it is tried again on the next access.
    if (m_recent.size() >= pagesKept)
        m_pages.remove(m_recent.takeFirst());
    m_recent.append(number);
    // Inserting may move pages stored in the hash, so a returned pointer is only used before the
    // next page() call.
    return &m_pages.insert(number, rows).value();
}

QVariant PagedSqlModel::value(int row, int column) const
{
    if (row < 0 || row >= m_rows || column < 0 || column >= m_headers.size())
        return {};
    const Page *rows = page(row / pageSize);
    // Row 600 is in page 2 at index 88.
    const int inPage = row % pageSize;
    // Rows deleted by another workstation since the count leave the end empty.
    if (!rows || inPage >= rows->size())
        return {};
    return rows->at(inPage).at(column);
}

int PagedSqlModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int PagedSqlModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_headers.size());
}

QVariant PagedSqlModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const QVariant stored = value(index.row(), index.column());
    // Only DisplayRole goes through display, and only for non-null values. EditRole gets the
    // stored value as read.
    return role == Qt::DisplayRole && !stored.isNull() ? display(index.column(), stored) : stored;
}

QVariant PagedSqlModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headers.size())
        return m_headers.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool PagedSqlModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role)
{
    if (orientation != Qt::Horizontal || (role != Qt::EditRole && role != Qt::DisplayRole) || section < 0
        || section >= m_headers.size())
        return false;
    // The rename lasts until the next setSql rereads the column names.
    m_headers[section] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

QVariant PagedSqlModel::display(int, const QVariant &stored) const
{
    return stored;
}
