/*
 * Reads a statement's rows along one of three paths, picked per connection in the same order
 * everywhere. The first uses the sqlite3 API on the QSQLITE driver's handle, the second libpq
 * through ServerRows' handle, and the last QSqlQuery. Each path turns a value into a Cell, a kind
 * plus a number or a byte view. eachRow hands the cells to a callback, while readBlock packs them
 * into a Block's value list and its single text buffer. A Cell's bytes point into the driver's
 * memory or into per-column buffers, so they hold only during the callback; Block copies them.
 */
#include "rowreader.h"

#include "database.h"
#include "dbtrouble.h"
#include "serverrows.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <sqlite3.h>

#include <algorithm>
#include <bit>

namespace RowReader {
namespace {

// Integers and booleans are bound as 64-bit integers and doubles as reals. Any other type,
// unsigned 64-bit included, is bound as the UTF-8 of toString(). SQLITE_TRANSIENT makes SQLite
// copy the text, since the local array ends with the case.
bool bind(sqlite3_stmt *statement, int index, const QVariant &value)
{
    if (value.isNull())
        return sqlite3_bind_null(statement, index) == SQLITE_OK;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Bool: return sqlite3_bind_int64(statement, index, value.toLongLong()) == SQLITE_OK;
    case QMetaType::Double: return sqlite3_bind_double(statement, index, value.toDouble()) == SQLITE_OK;
    default: {
        const QByteArray text = value.toString().toUtf8();
        return sqlite3_bind_text(statement, index, text.constData(), int(text.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    }
    }
}

// Prepares and binds `sql`, steps every row through `row`, and finalises.
// False when any step fails.
template<typename Row>
bool stepWithSqlite(sqlite3 *handle, const BoundSql &sql, Row row, QString *error = nullptr)
{
    // SQLite numbers parameters from 1, hence i + 1. When prepare or a bind fails, no row is
    // stepped and ok stays false.
    sqlite3_stmt *statement = nullptr;
    const QByteArray text = sql.sql.toUtf8();
    bool ok = sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &statement, nullptr) == SQLITE_OK;
    for (int i = 0; ok && i < sql.values.size(); ++i)
        ok = bind(statement, i + 1, sql.values.at(i));
    int step = SQLITE_DONE;
    while (ok && (step = sqlite3_step(statement)) == SQLITE_ROW)
        row(statement);
    // A step that ends in anything but SQLITE_DONE fails the whole read, even though the rows
    // before it have already reached `row`. A statement with no rows ends in SQLITE_DONE at once
    // and succeeds.
    ok = ok && step == SQLITE_DONE;
    if (!ok && error)
        *error = QString::fromUtf8(sqlite3_errmsg(handle));
    // Finalised on every path, including a failed prepare, where `statement` is still null.
    sqlite3_finalize(statement);
    return ok;
}

Cell cellOf(sqlite3_stmt *statement, int column)
{
    Cell cell;
    // The value's storage class in this row decides the kind; SQLITE_TEXT is the default case.
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        cell.kind = Cell::Kind::Integer;
        cell.integer = sqlite3_column_int64(statement, column);
        break;
    case SQLITE_FLOAT:
        cell.kind = Cell::Kind::Real;
        cell.real = sqlite3_column_double(statement, column);
        break;
    case SQLITE_NULL: break;
    case SQLITE_BLOB: {
        const auto *blob = static_cast<const char *>(sqlite3_column_blob(statement, column));
        cell.kind = Cell::Kind::Blob;
        // The view points into SQLite's memory for this row, so it is valid only until the next
        // step or the finalise.
        cell.bytes = QByteArrayView(blob, sqlite3_column_bytes(statement, column));
        break;
    }
    default: {
        // The text first, then its length in that form.
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
        cell.kind = Cell::Kind::Text;
        cell.bytes = QByteArrayView(text, sqlite3_column_bytes(statement, column));
        break;
    }
    }
    return cell;
}

sqlite3 *sqliteHandle(const QSqlDatabase &db)
{
    // The handle's QVariant is read as a pointer only when its type name is "sqlite3*". Any other
    // driver or handle gives nullptr, and the caller goes on to the next path.
    if (db.driverName() != QLatin1String("QSQLITE"))
        return nullptr;
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(v.constData());
}

} // namespace

std::optional<std::vector<qint64>> keys(QSqlDatabase db, const BoundSql &sql, QString *error,
                                        const std::function<void(qint64)> &progress)
{
    // An invalid connection gives nothing and leaves `error` untouched.
    if (!db.isValid())
        return std::nullopt;
    // Often enough for a busy box to count, rarely enough to cost nothing.
    constexpr size_t progressEvery = 16384;
    // progress is called at 16384, 32768 and so on rows read. It is never called for zero rows,
    // and not for the final count unless that count is a multiple of 16384.
    std::vector<qint64> keys;
    if (sqlite3 *handle = sqliteHandle(db)) {
        const bool ok = stepWithSqlite(
            handle, sql,
            [&](sqlite3_stmt *s) {
                // sqlite3_column_int64 reads a null as 0.
                keys.push_back(sqlite3_column_int64(s, 0));
                if (progress && keys.size() % progressEvery == 0)
                    progress(qint64(keys.size()));
            },
            error);
        if (!ok)
            return std::nullopt;
        return keys;
    }
    if (pg_conn *handle = ServerRows::handle(db)) {
        const ServerRows::Rows rows(handle, sql);
        if (!rows.ok()) {
            if (error)
                *error = rows.error();
            return std::nullopt;
        }
        // Rows already holds every row from the server, so the list is reserved to its exact
        // count.
        keys.reserve(size_t(rows.rows()));
        for (int r = 0; r < rows.rows(); ++r) {
            keys.push_back(rows.integer(r, 0));
            if (progress && keys.size() % progressEvery == 0)
                progress(qint64(keys.size()));
        }
        return keys;
    }
    QSqlQuery q(db);
    // Forward-only keeps Qt from holding the rows already read.
    q.setForwardOnly(true);
    if (!Db::exec(q, sql)) {
        if (error)
            *error = DbTrouble::driverText(q.lastError());
        return std::nullopt;
    }
    while (q.next()) {
        keys.push_back(q.value(0).toLongLong());
        if (progress && keys.size() % progressEvery == 0)
            progress(qint64(keys.size()));
    }
    // Checked after the loop, because next() also returns false when reading a row fails.
    if (q.lastError().isValid()) {
        if (error)
            *error = DbTrouble::driverText(q.lastError());
        return std::nullopt;
    }
    return keys;
}

std::optional<QStringList> columnNames(QSqlDatabase db, const BoundSql &sql, QString *error)
{
    if (!db.isValid())
        return std::nullopt;
    if (sqlite3 *handle = sqliteHandle(db)) {
        sqlite3_stmt *statement = nullptr;
        const QByteArray text = sql.sql.toUtf8();
        // The statement is only prepared, never stepped, so no row is read and its values are
        // never bound.
        if (sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &statement, nullptr) != SQLITE_OK) {
            if (error)
                *error = QString::fromUtf8(sqlite3_errmsg(handle));
            return std::nullopt;
        }
        QStringList names;
        for (int c = 0; c < sqlite3_column_count(statement); ++c) {
            // As Qt's driver names the field: no quotes, no table before a dot.
            QString name = QString::fromUtf8(sqlite3_column_name(statement, c)).remove(QLatin1Char('"'));
            // "\"b\".\"id\"" becomes "b.id", then "id". A name without a dot gives lastIndexOf -1,
            // and mid(0) keeps it whole.
            names << name.mid(name.lastIndexOf(QLatin1Char('.')) + 1);
        }
        sqlite3_finalize(statement);
        return names;
    }
    if (pg_conn *handle = ServerRows::handle(db)) {
        // " limit 0" makes the server answer with the columns and no rows.
        const ServerRows::Rows probe(handle, sql + QStringLiteral(" limit 0"));
        if (!probe.ok()) {
            if (error)
                *error = probe.error();
            return std::nullopt;
        }
        return probe.names();
    }
    QSqlQuery probe(db);
    if (!Db::exec(probe, sql + QStringLiteral(" limit 0"))) {
        if (error)
            *error = DbTrouble::driverText(probe.lastError());
        return std::nullopt;
    }
    const QSqlRecord record = probe.record();
    QStringList names;
    for (int i = 0; i < record.count(); ++i)
        names << record.fieldName(i);
    return names;
}

QVariant Cell::toVariant() const
{
    switch (kind) {
    // A null becomes a null QVariant of type QString rather than an invalid one.
    case Kind::Null: return QVariant(QMetaType::fromType<QString>());
    case Kind::Integer: return qlonglong(integer);
    case Kind::Real: return real;
    // The bytes are copied into the QString or QByteArray, so the result outlives the cell's view.
    case Kind::Text: return QString::fromUtf8(bytes);
    case Kind::Blob: return bytes.toByteArray();
    }
    return {};
}

QString Cell::toString() const
{
    switch (kind) {
    // A text is decoded straight from its UTF-8 without a QVariant. Integers, reals and blobs go
    // through toVariant().toString(); an integer 42 gives "42".
    case Kind::Null: return {};
    case Kind::Text: return QString::fromUtf8(bytes);
    default: return toVariant().toString();
    }
}

const QString &RepeatedText::of(const Cell &cell)
{
    // The bytes are copied because the cell's view lasts only for the call. Cells "甲", "甲", "乙"
    // decode two texts, and a text and a blob with the same bytes still count as different. The
    // returned reference changes at the next differing cell.
    if (!m_any || cell.kind != m_kind || cell.bytes != m_bytes) {
        m_any = true;
        m_kind = cell.kind;
        m_bytes = cell.bytes.toByteArray();
        m_text = cell.toString();
    }
    return m_text;
}

Cell Block::cell(int row, int column) const
{
    // Cells are stored row by row, so with 3 columns, row 2, column 1 is entry 2 * 3 + 1 = 7.
    const Value &v = values.at(qsizetype(row) * columns + column);
    Cell c;
    c.kind = v.kind;
    switch (v.kind) {
    case Cell::Kind::Integer: c.integer = qint64(v.bits); break;
    case Cell::Kind::Real: c.real = std::bit_cast<double>(v.bits); break;
    case Cell::Kind::Text:
    case Cell::Kind::Blob: c.bytes = QByteArrayView(text.constData() + quint32(v.bits), qsizetype(v.bits >> 32)); break;
    case Cell::Kind::Null: break;
    }
    return c;
}

namespace {

// Appends the values of one row to `block`; `cellAt(c)` gives column c.
template<typename CellAt>
void addRow(Block &block, qsizetype &used, CellAt cellAt)
{
    // The list grows by one row's worth of columns, and the values are then written in place.
    const qsizetype first = block.values.size();
    block.values.resize(first + block.columns);
    Block::Value *out = block.values.data() + first;
    for (int c = 0; c < block.columns; ++c) {
        const Cell in = cellAt(c);
        Block::Value &v = out[c];
        v.kind = in.kind;
        switch (in.kind) {
        case Cell::Kind::Integer: v.bits = quint64(in.integer); break;
        case Cell::Kind::Real: v.bits = std::bit_cast<quint64>(in.real); break;
        case Cell::Kind::Text:
        case Cell::Kind::Blob: {
            const qsizetype size = in.bytes.size();
            // The buffer doubles, or grows just enough to fit, whichever is larger. At 4096 bytes,
            // with 4000 used, a 200-byte text makes it 8192.
            if (used + size > block.text.size())
                block.text.resize(qMax(2 * block.text.size(), used + size));
            std::copy_n(in.bytes.data(), size, block.text.data() + used);
            // A text at offset 100 with length 5 packs as 100 | (5 << 32); Block::cell() unpacks
            // it the same way.
            v.bits = quint64(quint32(used)) | (quint64(quint32(size)) << 32);
            used += size;
            break;
        }
        case Cell::Kind::Null: break;
        }
    }
    ++block.rows;
}

// Steps every row of `sql` through Qt's driver, handing each row's cells to `row`.
bool eachRowThroughQt(QSqlDatabase db, const BoundSql &sql, const std::function<void(const QList<Cell> &)> &row,
                      QString *error)
{
    if (!db.isValid())
        return false;
    // cells and texts are reused across rows. texts[c] holds the bytes that cell c's view points
    // at, so the view lasts until the next row overwrites it.
    QList<Cell> cells;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!Db::exec(q, sql)) {
        if (error)
            *error = DbTrouble::driverText(q.lastError());
        return false;
    }
    const int columns = q.record().count();
    cells.resize(columns);
    QList<QByteArray> texts(columns);
    while (q.next()) {
        for (int c = 0; c < columns; ++c) {
            const QVariant v = q.value(c);
            Cell &cell = cells[c];
            // Each cell is reset first, so a null leaves Kind::Null and no value from the row
            // before.
            cell = {};
            if (v.isNull())
                continue;
            switch (v.typeId()) {
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::Long:
            case QMetaType::ULong:
            case QMetaType::LongLong:
            case QMetaType::ULongLong: // a server's whole numbers
            case QMetaType::Bool:
                cell.kind = Cell::Kind::Integer;
                cell.integer = v.toLongLong();
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                cell.kind = Cell::Kind::Real;
                cell.real = v.toDouble();
                break;
            case QMetaType::QByteArray:
                cell.kind = Cell::Kind::Blob;
                texts[c] = v.toByteArray();
                cell.bytes = texts[c];
                break;
            // Any other type, strings and dates among them, becomes text: the UTF-8 of toString().
            default:
                cell.kind = Cell::Kind::Text;
                texts[c] = v.toString().toUtf8();
                cell.bytes = texts[c];
                break;
            }
        }
        row(cells);
    }
    if (q.lastError().isValid()) {
        if (error)
            *error = DbTrouble::driverText(q.lastError());
        return false;
    }
    return true;
}

// Runs `sql` on a server through libpq and hands `row` each row; nothing
// when `db` is no server free for it, or when Qt's driver is to read the
// rows (dates and times), which are then read again through it.
template<typename Row>
std::optional<bool> eachServerRow(const QSqlDatabase &db, const BoundSql &sql, Row row, QString *error)
{
    // Three outcomes. Nothing means this path does not read the rows, so the caller goes on to
    // Qt's driver. False means the statement failed, with its reason in `error`. True means every
    // row went through `row`.
    pg_conn *handle = ServerRows::handle(db);
    if (!handle)
        return std::nullopt;
    const ServerRows::Rows rows(handle, sql);
    if (!rows.ok()) {
        if (error)
            *error = rows.error();
        return false;
    }
    if (!rows.readable())
        return std::nullopt;
    for (int r = 0; r < rows.rows(); ++r)
        row(rows, r);
    return true;
}

} // namespace

bool readBlock(QSqlDatabase db, const BoundSql &sql, Block &block, QString *error)
{
    // The text buffer is used up to `used`, and cut there at the end.
    qsizetype used = block.text.size();
    // Before the first row, the buffer is sized to its capacity or to 4096 bytes past what is
    // used, whichever is larger, so the first texts seldom make it grow.
    block.text.resize(qMax(block.text.capacity(), used + 4096));
    bool ok = false;
    if (sqlite3 *handle = sqliteHandle(db)) {
        ok = stepWithSqlite(
            handle, sql,
            [&](sqlite3_stmt *s) {
                // Only the first row of an empty block sets the column count. Rows appended later
                // keep that count, and on Qt's path a shorter row is padded with null cells.
                if (block.columns == 0)
                    block.columns = sqlite3_column_count(s);
                addRow(block, used, [s](int c) { return cellOf(s, c); });
            },
            error);
    } else if (const auto read = eachServerRow(
                   db, sql,
                   [&](const ServerRows::Rows &rows, int r) {
                       if (block.columns == 0)
                           block.columns = rows.columns();
                       addRow(block, used, [&](int c) { return rows.cell(r, c); });
                   },
                   error)) {
        // eachServerRow's nothing falls through to the Qt branch; otherwise its true or false is
        // the result.
        ok = *read;
    } else {
        ok = eachRowThroughQt(
            db, sql,
            [&](const QList<Cell> &row) {
                if (block.columns == 0)
                    block.columns = int(row.size());
                addRow(block, used, [&row](int c) { return c < row.size() ? row.at(c) : Cell(); });
            },
            error);
    }
    // The buffer is cut even on failure, so rows added before a failing step stay in the block
    // along with their texts.
    block.text.truncate(used);
    return ok;
}

bool eachRow(QSqlDatabase db, const BoundSql &sql, const std::function<void(const QList<Cell> &)> &row,
             QString *error)
{
    if (!db.isValid())
        return false;
    // One list of cells is reused for every row and resized to each row's column count.
    QList<Cell> cells;
    if (sqlite3 *handle = sqliteHandle(db)) {
        return stepWithSqlite(
            handle, sql,
            [&](sqlite3_stmt *s) {
                const int columns = sqlite3_column_count(s);
                cells.resize(columns);
                for (int c = 0; c < columns; ++c)
                    cells[c] = cellOf(s, c);
                row(cells);
            },
            error);
    }
    const auto read = eachServerRow(
        db, sql,
        [&](const ServerRows::Rows &rows, int r) {
            cells.resize(rows.columns());
            for (int c = 0; c < rows.columns(); ++c)
                cells[c] = rows.cell(r, c);
            row(cells);
        },
        error);
    // When the server path does not read the rows, Qt's driver runs the statement again and reads
    // them.
    return read ? *read : eachRowThroughQt(db, sql, row, error);
}

} // namespace RowReader
