#include "snapshotmodel.h"

#include "database.h"
#include "keyreader.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <limits>

namespace {
// Pages kept in memory; the rest are read again when scrolled back to.
constexpr int pagesKept = 16;

// A column's name as the list spells it: a server gives every name in lower
// case ("b.Sal_ID" comes back as "sal_id").
QString spelledAsListed(const QString &field, const QString &columns)
{
    for (const QString &listed : columns.split(QLatin1Char(','))) {
        const QString item = listed.trimmed();
        const qsizetype as = item.lastIndexOf(QLatin1String(" as "), -1, Qt::CaseInsensitive);
        const QString name = as >= 0 ? item.mid(as + 4).trimmed() : item.mid(item.lastIndexOf(QLatin1Char('.')) + 1);
        if (name.compare(field, Qt::CaseInsensitive) == 0)
            return name;
    }
    return field;
}
} // namespace

bool SnapshotModel::setQuery(QSqlDatabase db, const ListQuery &query)
{
    beginResetModel();
    m_connection.clear();
    m_query = {};
    m_keys.clear();
    m_headers.clear();
    m_pages.clear();
    m_recent.clear();

    bool ok = false;
    if (db.isValid() && !query.isEmpty()) {
        // The column names, from a statement that reads no row.
        QSqlQuery probe(db);
        if (Db::exec(probe, query.sql() + QStringLiteral(" limit 0"))) {
            const QSqlRecord columns = probe.record();
            probe.finish();
            if (auto keys = KeyReader::read(db, query.keysSql())) {
                m_keys = std::move(*keys);
                // A view counts rows in an int.
                if (m_keys.size() > size_t(std::numeric_limits<int>::max()))
                    m_keys.resize(size_t(std::numeric_limits<int>::max()));
                for (int i = 0; i < columns.count(); ++i)
                    m_headers << spelledAsListed(columns.fieldName(i), query.columns);
                m_connection = db.connectionName();
                m_query = query;
                ok = true;
            }
        }
    }
    endResetModel();
    return ok;
}

void SnapshotModel::clear()
{
    setQuery({}, {});
}

qint64 SnapshotModel::keyAt(int row) const
{
    return row >= 0 && size_t(row) < m_keys.size() ? m_keys[size_t(row)] : 0;
}

const SnapshotModel::Page *SnapshotModel::page(int number) const
{
    auto found = m_pages.constFind(number);
    if (found != m_pages.constEnd()) {
        m_recent.removeOne(number);
        m_recent.append(number);
        return &found.value();
    }
    if (m_connection.isEmpty())
        return nullptr;
    const size_t first = size_t(number) * pageSize;
    const size_t last = qMin(first + pageSize, m_keys.size());
    if (first >= last)
        return nullptr;
    BoundSql sql = m_query.rowsSql(int(last - first));
    QHash<qint64, int> place;
    place.reserve(int(last - first));
    for (size_t i = first; i < last; ++i) {
        sql.values.append(m_keys[i]);
        place.insert(m_keys[i], int(i - first));
    }
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.setForwardOnly(true);
    if (!Db::exec(q, sql))
        return nullptr;
    // The rows come in any order; each goes to its key's place. A key whose
    // row is gone keeps an empty row.
    Page rows(int(last - first));
    while (q.next()) {
        const auto at = place.constFind(q.value(0).toLongLong());
        if (at == place.constEnd())
            continue;
        Row row;
        row.reserve(m_headers.size());
        for (int c = 0; c < m_headers.size(); ++c)
            row.append(Db::stored(q.value(c)));
        rows[at.value()] = row;
    }
    q.finish();
    if (m_recent.size() >= pagesKept)
        m_pages.remove(m_recent.takeFirst());
    m_recent.append(number);
    return &m_pages.insert(number, rows).value();
}

QVariant SnapshotModel::value(int row, int column) const
{
    if (row < 0 || size_t(row) >= m_keys.size() || column < 0 || column >= m_headers.size())
        return {};
    const Page *rows = page(row / pageSize);
    if (!rows)
        return {};
    const Row &r = rows->at(row % pageSize);
    return column < r.size() ? r.at(column) : QVariant();
}

int SnapshotModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_keys.size());
}

int SnapshotModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_headers.size());
}

QVariant SnapshotModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const QVariant stored = value(index.row(), index.column());
    return role == Qt::DisplayRole && !stored.isNull() ? display(index.column(), stored) : stored;
}

QVariant SnapshotModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headers.size())
        return m_headers.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool SnapshotModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role)
{
    if (orientation != Qt::Horizontal || (role != Qt::EditRole && role != Qt::DisplayRole) || section < 0
        || section >= m_headers.size())
        return false;
    m_headers[section] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

QVariant SnapshotModel::display(int, const QVariant &stored) const
{
    return stored;
}
