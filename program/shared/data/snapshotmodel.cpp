#include "snapshotmodel.h"

#include "rowreader.h"

#include <QHash>

#include <limits>

namespace {
// Pages kept in memory; the rest are read again when scrolled back to.
constexpr int pagesKept = 64;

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

// The names of a list's columns. They depend on its columns and tables only,
// so a search or a new scope of the same list reuses them rather than
// preparing the statement once more.
std::optional<QStringList> headersOf(const QSqlDatabase &db, const ListQuery &query)
{
    static QHash<QString, QStringList> known;
    const QString key = db.driverName() + QChar(0) + db.databaseName() + QChar(0) + query.columns + QChar(0) + query.from;
    if (const auto found = known.constFind(key); found != known.constEnd())
        return *found;
    const auto columns = RowReader::columnNames(db, query.sql());
    if (!columns)
        return std::nullopt;
    QStringList headers;
    for (const QString &name : *columns)
        headers << spelledAsListed(name, query.columns);
    if (known.size() >= 64) // a handful of lists; never grows without bound
        known.clear();
    known.insert(key, headers);
    return headers;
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
    m_lastNumber = -1;
    m_last = nullptr;

    bool ok = false;
    if (db.isValid() && !query.isEmpty()) {
        // The column names, from the whole statement, which reads no row for them.
        if (auto headers = headersOf(db, query)) {
            if (auto keys = RowReader::keys(db, query.keysSql())) {
                m_keys = std::move(*keys);
                // A view counts rows in an int.
                if (m_keys.size() > size_t(std::numeric_limits<int>::max()))
                    m_keys.resize(size_t(std::numeric_limits<int>::max()));
                m_headers = std::move(*headers);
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

SnapshotModel::Page *SnapshotModel::page(int number) const
{
    if (number == m_lastNumber)
        return m_last;
    auto found = m_pages.find(number);
    if (found != m_pages.end()) {
        m_recent.removeOne(number);
        m_recent.append(number);
        m_lastNumber = number;
        m_last = &found.value();
        return m_last;
    }
    if (m_connection.isEmpty())
        return nullptr;
    const size_t first = size_t(number) * pageSize;
    const size_t last = qMin(first + pageSize, m_keys.size());
    if (first >= last)
        return nullptr;
    const int count = int(last - first);
    BoundSql sql = m_query.rowsSql(count);
    QHash<qint64, int> place;
    place.reserve(count);
    for (size_t i = first; i < last; ++i) {
        sql.values.append(m_keys[i]);
        place.insert(m_keys[i], int(i - first));
    }
    const int columns = int(m_headers.size());
    Page rows;
    rows.cells.resize(count * columns);
    rows.present.resize(count);
    rows.shown.resize(size_t(count) * size_t(columns));
    rows.text.reserve(count * 256); // grown rarely: a member's texts run to some 200 bytes
    // The rows come in any order; each goes to its key's place. A key whose
    // row is gone keeps an empty row.
    const QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    const bool read = RowReader::eachRow(db, sql, [&](const QList<RowReader::Cell> &row) {
        if (row.isEmpty())
            return;
        const auto at = place.constFind(row.first().integer);
        if (at == place.constEnd())
            return;
        rows.present[at.value()] = true;
        Cell *cells = rows.cells.data() + qsizetype(at.value()) * columns;
        for (int c = 0; c < columns && c < row.size(); ++c) {
            const RowReader::Cell &in = row.at(c);
            Cell &out = cells[c];
            out.kind = quint8(in.kind);
            out.integer = in.integer;
            out.real = in.real;
            if (in.kind == RowReader::Cell::Kind::Text || in.kind == RowReader::Cell::Kind::Blob) {
                out.at = qint32(rows.text.size());
                out.size = qint32(in.bytes.size());
                rows.text.append(in.bytes);
            }
        }
    });
    if (!read)
        return nullptr;
    if (m_recent.size() >= pagesKept)
        m_pages.remove(m_recent.takeFirst());
    m_recent.append(number);
    // Inserting may move the other pages; only this one is remembered.
    m_lastNumber = number;
    m_last = &m_pages.insert(number, std::move(rows)).value();
    return m_last;
}

QVariant SnapshotModel::stored(const Page &page, int row, int column) const
{
    const int inPage = row % pageSize;
    if (!page.present.at(inPage))
        return {};
    const Cell &cell = page.cells.at(qsizetype(inPage) * m_headers.size() + column);
    RowReader::Cell value;
    value.kind = RowReader::Cell::Kind(cell.kind);
    value.integer = cell.integer;
    value.real = cell.real;
    value.bytes = QByteArrayView(page.text.constData() + cell.at, cell.size);
    return value.toVariant();
}

QVariant SnapshotModel::value(int row, int column) const
{
    if (row < 0 || size_t(row) >= m_keys.size() || column < 0 || column >= m_headers.size())
        return {};
    const Page *rows = page(row / pageSize);
    return rows ? stored(*rows, row, column) : QVariant();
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
    const int row = index.row(), column = index.column();
    if (size_t(row) >= m_keys.size() || column >= m_headers.size())
        return {};
    Page *rows = page(row / pageSize);
    if (!rows)
        return {};
    if (role != Qt::DisplayRole)
        return stored(*rows, row, column);
    // Shown as made the first time.
    QVariant &cell = rows->shown[size_t(row % pageSize) * size_t(m_headers.size()) + size_t(column)];
    if (!cell.isValid()) {
        const QVariant value = stored(*rows, row, column);
        if (value.isNull())
            return value;
        cell = display(column, value);
    }
    return cell;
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
