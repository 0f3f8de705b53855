#include "shared/data/aside/snapshotmodel.h"

#include "shared/data/aside/backgroundkeys.h"
#include "shared/data/sessions/dbtrouble.h"
#include "shared/data/saves/result.h"
#include "shared/data/sessions/rowreader.h"
#include "shared/data/sessions/serverwait.h"

#include <QHash>
#include <QMetaObject>
#include <QSet>
#include <QThreadPool>

#include <algorithm>
#include <numeric>
#include <limits>
#include <mutex>

namespace {
// Pages kept in memory; the rest are read again when scrolled back to.
constexpr int pagesKept = 64;

// The keys of a list let go: a million of them take the system some
// milliseconds to take back, which the window's thread does not wait for.
void letGo(std::vector<qint64> &&keys)
{
    if (keys.size() <= size_t(pagesKept * SnapshotModel::pageSize))
        return;
    QThreadPool::globalInstance()->start([gone = std::move(keys)] {});
}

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
// Lists are read on works' threads as well as on the window's.
std::optional<QStringList> headersOf(const Db::Connection &db, const ListQuery &query, QString *error)
{
    static std::mutex lock;
    static QHash<QString, QStringList> known;
    const QString key = db.location() + QChar(0) + query.columns + QChar(0) + query.from;
    {
        const std::lock_guard<std::mutex> held(lock);
        if (const auto found = known.constFind(key); found != known.constEnd())
            return *found;
    }
    const auto columns = RowReader::columnNames(db, query.sql(), error);
    if (!columns)
        return std::nullopt;
    QStringList headers;
    for (const QString &name : *columns)
        headers << spelledAsListed(name, query.columns);
    const std::lock_guard<std::mutex> held(lock);
    if (known.size() >= 64) // a handful of lists; never grows without bound
        known.clear();
    known.insert(key, headers);
    return headers;
}

// Reads the rows of `sql` into `block`: `columns` of them, as the list's
// headers name. False, with why in `error`, when the statement fails.
bool readColumns(const Db::Connection &db, const BoundSql &sql, int columns, RowReader::Block &block, QString *error)
{
    if (!RowReader::readBlock(db, sql, block, error))
        return false;
    if (block.columns != columns && block.rows > 0) {
        if (error)
            *error = QStringLiteral("columns changed");
        return false;
    }
    block.columns = columns;
    return true;
}

// Whether a read failed because the server's connection went away.
bool lostOn(const Db::Connection &db)
{
    return db.engine() == Dialect::Engine::Postgres && !db.isOpen();
}

// Why keys read on a connection of their own could not be read: one that
// went away says so, as the list's own would.
QString keysFailure(const Db::Connection &db, const QString &error, bool lost)
{
    if (lost)
        return Reason::readFailed() + QStringLiteral("：")
               + Result::failed(DbTrouble::reason(DbTrouble::Kind::ConnectionLost), error).error;
    return Db::readFailure(db, error);
}

QString keysFailure(const Db::Connection &db, const BackgroundKeys::Outcome &outcome)
{
    return keysFailure(db, outcome.error, outcome.lost);
}

} // namespace

SnapshotModel::SnapshotModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

// The keys still being read stop; nothing is delivered to a model that is gone.
SnapshotModel::~SnapshotModel() = default;

void SnapshotModel::reset(Db::Connection db, const ListQuery &query, QStringList headers, std::vector<qint64> keys,
                          bool complete)
{
    beginResetModel();
    m_rest.reset();
    ++m_generation;
    m_db = db;
    m_query = query;
    // A view counts rows in an int.
    if (keys.size() > size_t(std::numeric_limits<int>::max()))
        keys.resize(size_t(std::numeric_limits<int>::max()));
    letGo(std::exchange(m_keys, std::move(keys)));
    m_complete = complete;
    m_restAt = -1;
    m_gap = 0;
    m_headers = std::move(headers);
    m_failed = false;
    // The pages of the list before are let go once the new list is shown.
    if (!m_pages.isEmpty()) {
        if (m_retired.isEmpty())
            QMetaObject::invokeMethod(this, [this] { m_retired.clear(); }, Qt::QueuedConnection);
        m_retired = std::move(m_pages);
        m_pages.clear();
    }
    m_recent.clear();
    m_lastNumber = -1;
    m_last = nullptr;
    endResetModel();
}

bool SnapshotModel::setQuery(Db::Connection db, const ListQuery &query)
{
    m_error.clear();
    QString why;
    if (db.isValid() && query.isEmpty()) {
        // Nothing to read: no list, and no failure.
        reset({}, {}, {}, {}, true);
        return false;
    }
    if (db.isValid()) {
        // Read before the reset: a busy box that paints meanwhile sees the
        // list as it was.
        if (auto headers = headersOf(db, query, &why)) {
            if (auto keys = RowReader::keys(db, query.keysSql(), &why)) {
                m_rowsRead += qint64(keys->size());
                reset(db, query, std::move(*headers), std::move(*keys), true);
                return true;
            }
        }
    }
    return setFailed(db, why);
}

bool SnapshotModel::setQueryByPages(Db::Connection db, const ListQuery &query)
{
    if (!query.readByPages())
        return setQuery(db, query);
    m_error.clear();
    if (!db.isValid())
        return setFailed(db, {});
    Read read = readFirst(db, query);
    if (!read.ok)
        return setFailed(db, read.error);
    return setRead(db, query, std::move(read));
}

SnapshotModel::Read SnapshotModel::readWhole(const Db::Connection &db, const ListQuery &query)
{
    Read read;
    auto headers = headersOf(db, query, &read.error);
    if (!headers) {
        read.lost = lostOn(db);
        return read;
    }
    read.headers = std::move(*headers);
    // As the rest of a list read by pages is read; a list in another order
    // in one statement.
    BackgroundKeys::Outcome keys;
    if (query.readByPages()) {
        keys = BackgroundKeys::readNow(db, query, {});
    } else if (auto all = RowReader::keys(db, query.keysSql(), &keys.error)) {
        keys.keys = std::move(*all);
        keys.ok = true;
    }
    read.ok = keys.ok;
    read.error = keys.error;
    read.lost = keys.lost || (!keys.ok && lostOn(db));
    read.keys = std::move(keys.keys);
    return read;
}

SnapshotModel::Read SnapshotModel::readFirst(const Db::Connection &db, const ListQuery &query)
{
    if (!query.readByPages())
        return readWhole(db, query);
    Read read;
    auto headers = headersOf(db, query, &read.error);
    RowReader::Block page;
    if (!headers
        || !readColumns(db, query.rowsAfter(std::nullopt, pageSize), int(headers->size()), page, &read.error)) {
        read.lost = lostOn(db);
        return read;
    }
    read.headers = std::move(*headers);
    for (int r = 0; r < qMin(page.rows, pageSize); ++r)
        read.keys.push_back(page.key(r));
    read.complete = read.keys.size() < size_t(pageSize);
    read.firstPage = std::move(page);
    read.ok = true;
    return read;
}

bool SnapshotModel::setRead(Db::Connection db, const ListQuery &query, Read read)
{
    m_error.clear();
    if (!read.ok) {
        m_error = keysFailure(db, read.error, read.lost);
        reset({}, {}, {}, {}, true);
        return false;
    }
    m_rowsRead += qint64(read.keys.size());
    reset(db, query, std::move(read.headers), std::move(read.keys), read.complete);
    if (read.firstPage) {
        Page first;
        first.block = std::move(*read.firstPage);
        first.rowOf.resize(qsizetype(m_keys.size()));
        std::iota(first.rowOf.begin(), first.rowOf.end(), 0);
        first.shown.resize(m_keys.size() * size_t(m_headers.size()));
        m_textPerPage = qMax(m_textPerPage, first.block.text.size());
        keep(0, std::move(first));
    }
    if (!m_complete) {
        // Once the first screen is shown, which needs every bit of the
        // machine until then.
        const quint64 generation = m_generation;
        QMetaObject::invokeMethod(
            this,
            [this, generation] {
                if (generation == m_generation)
                    readRest();
            },
            Qt::QueuedConnection);
    }
    return true;
}

bool SnapshotModel::setFailed(const Db::Connection &db, const QString &why)
{
    m_error = Db::readFailure(db, why);
    reset({}, {}, {}, {}, true);
    return false;
}

void SnapshotModel::clear()
{
    m_error.clear();
    reset({}, {}, {}, {}, true);
}

void SnapshotModel::failed(const QString &reason) const
{
    m_error = reason;
    if (m_failed)
        return;
    m_failed = true;
    // Said after the view's paint or scroll that met it.
    auto *self = const_cast<SnapshotModel *>(this);
    const quint64 generation = m_generation;
    QMetaObject::invokeMethod(
        self,
        [self, generation, reason] {
            if (generation == self->m_generation)
                emit self->readFailed(reason);
        },
        Qt::QueuedConnection);
}

void SnapshotModel::readRest()
{
    if (m_complete || m_failed || m_rest || m_keys.empty())
        return;
    const quint64 generation = m_generation;
    m_rest = BackgroundKeys::start(m_db, m_query, knownBeforeTheRest(), this,
                                   [this, generation] {
                                       if (generation == m_generation)
                                           keysRead();
                                   });
}

void SnapshotModel::keysRead()
{
    if (!m_rest)
        return;
    auto outcome = m_rest->take(false);
    if (!outcome)
        return;
    m_rest.reset();
    if (!outcome->ok) {
        failed(keysFailure(m_db, *outcome));
        return;
    }
    addKeys(std::move(outcome->keys));
}

qint64 SnapshotModel::lastKeyBeforeTheRest() const
{
    return m_restAt >= 0 ? m_keys[size_t(m_restAt) - 1] : m_keys.back();
}

std::vector<qint64> SnapshotModel::knownBeforeTheRest() const
{
    return {m_keys.begin(), m_keys.begin() + (m_restAt >= 0 ? m_restAt : qsizetype(m_keys.size()))};
}

// The rest of the list's keys, after the first page: those after the last key
// known (the list may have reached further a page at a time meanwhile) and,
// once its last page is shown, before that page's first, where they go in
// place of the gap. The list is then whole. Millions of keys may come in,
// read as the whole list from its first: as a rule it begins with the rows
// known and ends with the last page shown, and is taken as it is; the window's
// thread then only compares the rows shown.
void SnapshotModel::addKeys(std::vector<qint64> keys)
{
    const size_t at = m_restAt >= 0 ? size_t(m_restAt) : m_keys.size();
    const size_t gap = size_t(m_gap);
    const size_t end = m_keys.size() - at - gap;
    // A view counts rows in an int.
    const bool asShown = keys.size() >= at + end && keys.size() <= size_t(std::numeric_limits<int>::max())
                         && std::equal(m_keys.begin(), m_keys.begin() + qsizetype(at), keys.begin())
                         && std::equal(m_keys.end() - qsizetype(end), m_keys.end(), keys.end() - qsizetype(end));
    m_rest.reset();
    // Otherwise another workstation wrote meanwhile: the keys between the
    // rows shown, none of them twice.
    std::vector<qint64> list =
        asShown ? std::move(keys) : joined(m_query.orderedByValue() ? between(keys) : afterTheKnown(keys));
    const size_t adding = list.size() - (m_keys.size() - gap);
    // The pages from the place on move; read again by key when asked.
    if (adding > 0 || gap > 0)
        forgetPagesFrom(int(at / pageSize));
    if (adding < gap) {
        beginRemoveRows({}, int(at + adding), int(at + gap - 1));
        m_keys = std::move(list);
        m_gap = qsizetype(adding);
        endRemoveRows();
    } else if (adding > gap) {
        beginInsertRows({}, int(at + gap), int(at + adding - 1));
        m_keys = std::move(list);
        m_gap = qsizetype(adding);
        endInsertRows();
    } else {
        m_keys = std::move(list);
    }
    m_complete = true;
    m_restAt = -1;
    m_gap = 0;
    if (adding > 0)
        emit dataChanged(index(int(at), 0), index(int(at + adding - 1), qMax(0, columnCount() - 1)));
    emit countKnown(int(m_keys.size()));
}

std::vector<qint64> SnapshotModel::joined(const std::vector<qint64> &middle) const
{
    const size_t at = m_restAt >= 0 ? size_t(m_restAt) : m_keys.size();
    const size_t end = m_keys.size() - at - size_t(m_gap);
    // A view counts rows in an int: the rows between give way.
    const size_t room = size_t(std::numeric_limits<int>::max()) - at - end;
    std::vector<qint64> list;
    list.reserve(at + qMin(middle.size(), room) + end);
    list.insert(list.end(), m_keys.begin(), m_keys.begin() + qsizetype(at));
    list.insert(list.end(), middle.begin(), middle.begin() + qsizetype(qMin(middle.size(), room)));
    list.insert(list.end(), m_keys.end() - qsizetype(end), m_keys.end());
    return list;
}

std::vector<qint64> SnapshotModel::afterTheKnown(const std::vector<qint64> &keys) const
{
    // The list's order, found once: millions of keys may be compared.
    const bool descending = m_query.descending();
    const auto comesAfter = [descending](qint64 key, qint64 after) { return descending ? key < after : key > after; };
    auto from = keys.begin();
    if (!m_keys.empty()) {
        const qint64 last = lastKeyBeforeTheRest();
        from = std::find_if(keys.begin(), keys.end(), [&](qint64 k) { return comesAfter(k, last); });
    }
    auto until = keys.end();
    if (m_restAt >= 0) {
        const qint64 end = m_keys[size_t(m_restAt + m_gap)];
        until = std::find_if(from, keys.end(), [&](qint64 k) { return !comesAfter(end, k); });
    }
    return {from, until};
}

// A list sorted by a value gets every key from its first. Once another
// workstation has changed a value meanwhile, the keys no longer begin and end
// with the rows shown: every key not shown goes between, in the order read,
// so that a row that moved is in the list once, wherever it moved.
std::vector<qint64> SnapshotModel::between(const std::vector<qint64> &keys) const
{
    const size_t before = m_restAt >= 0 ? size_t(m_restAt) : m_keys.size();
    // The rows shown are a few pages; the keys may be millions.
    QSet<qint64> shown(m_keys.begin(), m_keys.begin() + qsizetype(before));
    shown.unite(QSet<qint64>(m_keys.begin() + qsizetype(before + size_t(m_gap)), m_keys.end()));
    std::vector<qint64> out;
    out.reserve(keys.size());
    for (qint64 key : keys) {
        if (!shown.contains(key))
            out.push_back(key);
    }
    return out;
}

void SnapshotModel::forgetPagesFrom(int number)
{
    for (auto it = m_pages.begin(); it != m_pages.end();) {
        if (it.key() >= number) {
            m_recent.removeOne(it.key());
            it = m_pages.erase(it);
        } else {
            ++it;
        }
    }
    m_lastNumber = -1;
    m_last = nullptr;
}

bool SnapshotModel::completeNow()
{
    if (m_complete || m_failed || m_keys.empty())
        return m_complete;
    std::optional<BackgroundKeys::Outcome> outcome;
    if (m_rest)
        outcome = m_rest->take(true);
    else // not begun yet: read here
        outcome = BackgroundKeys::readNow(m_db, m_query, knownBeforeTheRest());
    m_rest.reset();
    if (outcome && outcome->ok)
        addKeys(std::move(outcome->keys));
    else if (outcome)
        failed(keysFailure(m_db, *outcome));
    return m_complete;
}

bool SnapshotModel::showEnd()
{
    if (m_complete || m_restAt >= 0)
        return true;
    if (m_failed || m_keys.empty())
        return false;
    Page rows;
    std::vector<qint64> keys;
    QString why;
    const BoundSql last = m_query.orderedByValue() ? m_query.lastRows(pageSize)
                                                   : m_query.lastRowsAfter(m_keys.back(), pageSize);
    if (!readRows(m_db, last, int(m_headers.size()), pageSize, nullptr, rows, &keys, &why)) {
        failed(Db::readFailure(m_db, why));
        return false;
    }
    // Read from the other end: into the list's order.
    std::reverse(keys.begin(), keys.end());
    std::reverse(rows.rowOf.begin(), rows.rowOf.end());
    // Fewer than a page: nothing lies between, the list is whole. So too
    // when the end begins with the last rows shown (a list sorted by a value
    // is read from its end whole). Rows shown are left out of it: those, and
    // any that another workstation moved there since it was shown.
    bool whole = keys.size() < size_t(pageSize);
    if (m_query.orderedByValue() && !keys.empty()) {
        const auto reached = std::find(m_keys.begin(), m_keys.end(), keys.front());
        if (reached != m_keys.end() && size_t(m_keys.end() - reached) <= keys.size()
            && std::equal(reached, m_keys.end(), keys.begin()))
            whole = true;
        const QSet<qint64> shown(m_keys.begin(), m_keys.end());
        for (size_t i = keys.size(); i-- > 0;) {
            if (shown.contains(keys[i])) {
                keys.erase(keys.begin() + qsizetype(i));
                rows.rowOf.remove(qsizetype(i));
            }
        }
    }
    if (whole)
        m_rest.reset();
    // Pages are whole while rows follow, so the end starts a page of its
    // own; until the rows between are known, a page of their own stands for
    // them, so that no two rows that are not neighbours are shown as such.
    const size_t gap = whole ? 0 : size_t(pageSize);
    if (!keys.empty()) {
        const size_t at = m_keys.size();
        beginInsertRows({}, int(at), int(at + gap + keys.size() - 1));
        if (!whole) {
            m_restAt = qsizetype(at);
            m_gap = qsizetype(gap);
        }
        m_keys.insert(m_keys.end(), gap, 0);
        m_keys.insert(m_keys.end(), keys.begin(), keys.end());
        keep(int((at + gap) / pageSize), std::move(rows));
        m_complete = whole;
        endInsertRows();
    }
    if (whole) {
        m_complete = true;
        emit countKnown(int(m_keys.size()));
    } else {
        readRest(); // unless it is under way
    }
    return true;
}

bool SnapshotModel::inGap(qsizetype row) const
{
    return m_gap > 0 && row >= m_restAt && row < m_restAt + m_gap;
}

bool SnapshotModel::canFetchMore(const QModelIndex &parent) const
{
    // Not once the end is shown: the rows between come with the rest of the keys.
    return !parent.isValid() && !m_complete && m_restAt < 0 && !m_failed && m_db.isValid();
}

bool SnapshotModel::readsWait(bool fetch) const
{
    if (!Db::ServerWait::waiting())
        return false;
    m_fetchWaiting = m_fetchWaiting || fetch;
    if (!m_readsWaiting) {
        m_readsWaiting = true;
        auto *self = const_cast<SnapshotModel *>(this);
        Db::ServerWait::afterWaits(self, [self] {
            self->m_readsWaiting = false;
            if (std::exchange(self->m_fetchWaiting, false))
                self->fetchMore({});
            if (!self->m_keys.empty())
                emit self->dataChanged(self->index(0, 0), self->index(self->rowCount() - 1, self->columnCount() - 1));
        });
    }
    return true;
}

void SnapshotModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent) || readsWait(true))
        return;
    const Db::Connection &db = m_db;
    Page rows;
    std::vector<qint64> keys;
    const int number = int(m_keys.size() / pageSize);
    QString why;
    const BoundSql next = m_query.orderedByValue()
                              ? m_query.rowsFrom(qint64(m_keys.size()), pageSize)
                              : m_query.rowsAfter(m_keys.empty() ? std::nullopt : std::optional(m_keys.back()), pageSize);
    if (!readRows(db, next, int(m_headers.size()), pageSize, nullptr, rows, &keys, &why)) {
        failed(Db::readFailure(db, why));
        return;
    }
    const bool end = keys.size() < size_t(pageSize);
    if (!keys.empty()) {
        beginInsertRows({}, int(m_keys.size()), int(m_keys.size() + keys.size() - 1));
        m_keys.insert(m_keys.end(), keys.begin(), keys.end());
        keep(number, std::move(rows));
        endInsertRows();
    }
    if (end)
        addKeys({});
}

qint64 SnapshotModel::keyAt(int row) const
{
    return row >= 0 && size_t(row) < m_keys.size() ? m_keys[size_t(row)] : 0;
}

bool SnapshotModel::readRows(const Db::Connection &db, const BoundSql &sql, int columns, int count,
                             const QHash<qint64, int> *placeOf, Page &rows, std::vector<qint64> *keys,
                             QString *error) const
{
    RowReader::Block &block = rows.block;
    block.values.reserve(qsizetype(count) * columns);
    // Grown rarely: as much as the largest page so far held.
    block.text.reserve(qMax(qsizetype(count) * 256, m_textPerPage));
    if (!readColumns(db, sql, columns, block, error))
        return false;
    m_rowsRead += block.rows;
    m_textPerPage = qMax(m_textPerPage, block.text.size());
    if (placeOf) {
        // The rows come in any order; each goes to its key's place. A key
        // whose row is gone keeps an empty place.
        rows.rowOf.fill(-1, count);
        for (int r = 0; r < block.rows; ++r) {
            const int at = placeOf->value(block.key(r), -1);
            if (at >= 0)
                rows.rowOf[at] = r;
        }
    } else {
        const int n = qMin(block.rows, count);
        rows.rowOf.resize(n);
        for (int r = 0; r < n; ++r) {
            rows.rowOf[r] = r;
            keys->push_back(block.key(r));
        }
    }
    rows.shown.resize(size_t(rows.rowOf.size()) * size_t(columns));
    return true;
}

SnapshotModel::Page *SnapshotModel::keep(int number, Page &&rows) const
{
    if (m_recent.size() >= pagesKept)
        m_pages.remove(m_recent.takeFirst());
    m_recent.removeOne(number);
    m_recent.append(number);
    // Inserting may move the other pages; only this one is remembered.
    m_lastNumber = number;
    m_last = &m_pages.emplace(number, std::move(rows)).value();
    return m_last;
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
    if (!m_db.isValid() || m_failed || readsWait(false))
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
    // The rows come in any order; each goes to its key's place. A key whose
    // row is gone keeps an empty row.
    Page rows;
    QString why;
    if (!readRows(m_db, sql, int(m_headers.size()), count, &place, rows, nullptr,
                  &why)) {
        failed(Db::readFailure(m_db, why));
        return nullptr;
    }
    return keep(number, std::move(rows));
}

QVariant SnapshotModel::stored(const Page &page, int row, int column) const
{
    const int at = page.rowOf.at(row % pageSize);
    return at < 0 ? QVariant() : page.block.cell(at, column).toVariant();
}

QVariant SnapshotModel::value(int row, int column) const
{
    if (row < 0 || size_t(row) >= m_keys.size() || column < 0 || column >= m_headers.size() || inGap(row))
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
    if (inGap(row)) // rows not read yet
        return role == Qt::DisplayRole ? QVariant(QStringLiteral("…")) : QVariant();
    Page *rows = page(row / pageSize);
    if (!rows)
        return {};
    if (role != Qt::DisplayRole)
        return stored(*rows, row, column);
    // Shown as made the first time; nothing to make of an empty cell.
    QVariant &cell = rows->shown[size_t(row % pageSize) * size_t(m_headers.size()) + size_t(column)];
    if (!cell.isValid()) {
        const int at = rows->rowOf.at(row % pageSize);
        const RowReader::Block &block = rows->block;
        if (at < 0 || block.values.at(qsizetype(at) * block.columns + column).kind == RowReader::Cell::Kind::Null)
            return {};
        cell = display(column, rows->block.cell(at, column).toVariant());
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
