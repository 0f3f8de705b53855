#include "shared/data/schema/databasecopy.h"

#include "shared/data/sessions/database.h"
#include "shared/data/sessions/dbtrouble.h"
#include "shared/data/sessions/dialect.h"
#include "shared/data/sessions/rowreader.h"

#include <cmath>
#include <optional>

namespace DatabaseCopy {

namespace {

// Values bound per statement: many rows go in one statement, since each
// statement costs the server a round trip.
constexpr int valuesPerBatch = 4000;
constexpr int maxRowsPerBatch = 500;

std::optional<QVariant> wholeNumber(double d)
{
    if (!std::isfinite(d) || d != std::trunc(d) || std::fabs(d) >= 9.2e18)
        return std::nullopt;
    return QVariant(qint64(d));
}

// Whether a number is an amount of whole ten-thousandths, as the server's
// money columns keep it; what sums in the file left in the last digits a
// double holds is no fifth decimal.
bool holdsFourDecimals(double d)
{
    const double rounded = std::nearbyint(d * 10000) / 10000;
    return std::fabs(d - rounded) <= qMax(1e-9, std::fabs(d) * 1e-13);
}

// A value the target's column takes as it is, or why it cannot.
struct ColumnValue
{
    QVariant value;
    QString refusal; // why the value cannot be copied; empty when it can
};

ColumnValue refused(const QString &why)
{
    return {QVariant(), why};
}

// A text the server keeps as it is: UTF-8, without NUL.
ColumnValue textValue(QByteArrayView bytes)
{
    if (!bytes.isValidUtf8())
        return refused(QStringLiteral("不是有效的 UTF-8 文本"));
    if (bytes.contains('\0'))
        return refused(QStringLiteral("含有空字符"));
    return {QString::fromUtf8(bytes), {}};
}

// The value as the target's column takes it: the same value, text that holds
// a number as that number, blank text in a number column as no value. Refused
// when the column cannot keep it as it is: a number column holding something
// else, an amount with more than four decimals, a text the server would
// change or refuse.
ColumnValue columnValue(ColumnKind kind, const RowReader::Cell &cell)
{
    using Kind = RowReader::Cell::Kind;
    if (cell.kind == Kind::Null)
        return {};
    const bool whole = kind == ColumnKind::AutoKey || kind == ColumnKind::Integer;
    const bool number = whole || kind == ColumnKind::Real || kind == ColumnKind::Money;
    if (!number) {
        if (cell.kind == Kind::Text || cell.kind == Kind::Blob)
            return textValue(cell.bytes);
        return {cell.toString(), {}};
    }
    if (cell.kind == Kind::Integer)
        return {qlonglong(cell.integer), {}};
    double d = 0;
    if (cell.kind == Kind::Real) {
        d = cell.real;
    } else {
        const QString text = cell.toString().trimmed();
        if (text.isEmpty())
            return {};
        bool ok = false;
        if (whole) {
            const qint64 n = text.toLongLong(&ok);
            if (ok)
                return {qlonglong(n), {}};
        }
        d = text.toDouble(&ok);
        if (!ok)
            return refused(QStringLiteral("不是数值"));
    }
    if (whole) {
        const auto n = wholeNumber(d);
        return n ? ColumnValue{*n, {}} : refused(QStringLiteral("不是整数"));
    }
    if (!std::isfinite(d))
        return refused(QStringLiteral("不是数值"));
    if (kind == ColumnKind::Money && !holdsFourDecimals(d))
        return refused(QStringLiteral("金额的小数超过 4 位"));
    return {d, {}};
}

QString quotedList(const QList<ColumnDef> &columns)
{
    QStringList names;
    for (const ColumnDef &c : columns)
        names << Dialect::name(c.name);
    return names.join(QStringLiteral(", "));
}

// The index of the table's key among its columns; -1 when it has none.
int keyIndex(const TableDef &table)
{
    for (int i = 0; i < table.columns.size(); ++i) {
        if (table.columns.at(i).kind == ColumnKind::AutoKey)
            return i;
    }
    return -1;
}

std::optional<qint64> countRows(Db::Connection db, const TableDef &table)
{
    const auto n = Db::scalar(db, {QStringLiteral("select count(*) from %1").arg(Dialect::name(table.name)), {}});
    if (!n)
        return std::nullopt;
    return n->toLongLong();
}

// Rows written many at a time with one prepared statement; the last few with
// a statement of their own size.
class BatchInsert
{
public:
    BatchInsert(Db::Connection db, const TableDef &table)
        : m_db(db)
        , m_table(table.name)
        , m_head(QStringLiteral("insert into %1 (%2) values ").arg(Dialect::name(table.name), quotedList(table.columns)))
        , m_columns(int(table.columns.size()))
        , m_rowsPerBatch(qBound(1, valuesPerBatch / qMax(1, m_columns), maxRowsPerBatch))
        , m_full(db)
    {
        m_pending.reserve(m_columns * m_rowsPerBatch);
    }

    // The next value of the row being gathered.
    void append(QVariant value) { m_pending.append(std::move(value)); }
    // Whether the rows gathered fill a statement.
    bool full() const { return m_pending.size() == m_columns * m_rowsPerBatch; }

    // Writes the rows gathered.
    Result flush()
    {
        const int rows = int(m_pending.size() / m_columns);
        if (rows == 0)
            return Result::done();
        Db::Query partial(m_db);
        const bool whole = rows == m_rowsPerBatch;
        Db::Query &q = whole ? m_full : partial;
        if (!whole || !m_prepared) {
            if (!q.prepare(sqlFor(rows)))
                return failure(q);
            m_prepared = m_prepared || whole;
        }
        for (int i = 0; i < m_pending.size(); ++i)
            q.bindValue(i, m_pending.at(i));
        if (!q.exec())
            return failure(q);
        m_pending.clear();
        return Result::done();
    }

private:
    QString sqlFor(int rows) const
    {
        const QString one = QLatin1Char('(') + QStringList(m_columns, QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');
        return m_head + QStringList(rows, one).join(QLatin1Char(','));
    }

    // A server that went away, or another workstation in the way, said as
    // every save says it; the table is named with what the server said.
    Result failure(const Db::Query &q) const
    {
        return Result::failed(Db::writeReason(m_db.engine(), q.lastError()),
                              m_table + QStringLiteral("：") + DbTrouble::said(q.lastError()));
    }

    Db::Connection m_db;
    QString m_table;
    QString m_head;
    int m_columns;
    int m_rowsPerBatch;
    Db::Query m_full;
    bool m_prepared = false;
    QVariantList m_pending;
};

class Copier
{
public:
    Copier(Db::Connection source, Db::Connection target, const Progress &progress)
        : m_source(source)
        , m_target(target)
        , m_progress(progress)
    {
    }

    // Copies one table's rows; their number, or why not.
    std::optional<qint64> table(const TableDef &table, Result &why)
    {
        const int keyAt = keyIndex(table);
        const ColumnDef *key = keyAt < 0 ? nullptr : &table.columns.at(keyAt);
        QString sql = QStringLiteral("select %1 from %2").arg(quotedList(table.columns), Dialect::name(table.name));
        if (key)
            sql += QStringLiteral(" order by ") + Dialect::name(key->name);
        BatchInsert insert(m_target, table);
        qint64 rows = 0;
        // Each row goes to the batch as it is read: a large table is never
        // held in memory whole. After a failure the rest is only stepped over.
        std::optional<Result> failure;
        QString readError;
        const bool read = RowReader::eachRow(m_source, {sql, {}}, [&](const QList<RowReader::Cell> &cells) {
            if (failure)
                return;
            for (int c = 0; c < table.columns.size(); ++c) {
                const RowReader::Cell cell = c < cells.size() ? cells.at(c) : RowReader::Cell();
                ColumnValue value = columnValue(table.columns.at(c).kind, cell);
                if (!value.refusal.isEmpty()) {
                    QString where = table.name + QLatin1Char('.') + table.columns.at(c).name + QStringLiteral(" = ")
                                    + cell.toString().replace(QChar(0), QStringLiteral("\\0"));
                    if (key && keyAt < cells.size())
                        where += QStringLiteral("（%1 = %2）").arg(key->name, cells.at(keyAt).toString());
                    failure = Result::failed(badValue(), where + QStringLiteral("：") + value.refusal);
                    return;
                }
                insert.append(std::move(value.value));
            }
            ++rows;
            if (insert.full()) {
                if (const Result written = insert.flush(); !written) {
                    failure = written;
                    return;
                }
                if (!report(m_done + rows))
                    failure = Result::failed(stopped());
            }
        }, &readError);
        if (!read) {
            why = Result::failed(Reason::readFailed(), table.name + QStringLiteral("：") + readError);
            return std::nullopt;
        }
        if (failure) {
            why = *failure;
            return std::nullopt;
        }
        if (const Result last = insert.flush(); !last) {
            why = last;
            return std::nullopt;
        }
        m_done += rows;
        if (!report(m_done)) {
            why = Result::failed(stopped());
            return std::nullopt;
        }
        if (const BoundSql counter = key ? Dialect::of(m_target).keyCounterPast(table.name, key->name) : BoundSql();
            !counter.isEmpty()) {
            const Result moved = Db::run(m_target, counter);
            if (!moved) {
                why = moved;
                return std::nullopt;
            }
        }
        return rows;
    }

private:
    bool report(qint64 rows) const { return !m_progress || m_progress(rows); }

    Db::Connection m_source;
    Db::Connection m_target;
    const Progress &m_progress;
    qint64 m_done = 0;
};

Copied failed(const Result &why)
{
    Copied out;
    out.result = why.ok() ? Result::failed(Reason::writeFailed()) : why;
    return out;
}

// The tables without their indexes: rows go in faster before the indexes are made.
QList<TableDef> withoutIndexes(QList<TableDef> tables)
{
    for (TableDef &t : tables)
        t.indexes.clear();
    return tables;
}

} // namespace

qint64 Copied::rowsOf(const QString &table) const
{
    for (const TableRows &t : tables) {
        if (t.table.compare(table, Qt::CaseInsensitive) == 0)
            return t.rows;
    }
    return 0;
}

qint64 Copied::totalRows() const
{
    qint64 sum = 0;
    for (const TableRows &t : tables)
        sum += t.rows;
    return sum;
}

QString targetNotEmpty()
{
    return QStringLiteral("服务器上的数据库已经有数据表，不能再复制本机的数据");
}

QString badValue()
{
    return QStringLiteral("本机数据库中有不能复制的值");
}

QString countsDiffer()
{
    return QStringLiteral("复制后的行数与本机不符");
}

QString stopped()
{
    return QStringLiteral("复制已取消");
}

QString anotherCopies()
{
    return QStringLiteral("另一台收银机正在复制数据，请稍后再试");
}

Copied copy(Db::Connection source, Db::Connection target, const QList<TableDef> &tables, const Progress &progress)
{
    if (!source.isValid() || !source.isOpen() || !target.isValid() || !target.isOpen())
        return failed(Result::failed(Reason::noDatabase()));

    // The source as it stands now: a file stays unchanged while it is read.
    Db::Transaction reading(source);
    Db::Transaction writing(target);
    if (!reading.isActive() || !writing.isActive())
        return failed((reading.isActive() ? writing : reading).failure());

    QString why;
    if (!Schema::awaitBuilders(target, &why)) {
        // Another counter holds the lock for as long as its own copy runs.
        if (target.lastError().nativeErrorCode() == DbTrouble::serverLockNotAvailable)
            return failed(Result::failed(anotherCopies()));
        return failed(Db::writeFailure(target, target.lastError()));
    }
    if (Schema::hasAny(target, tables))
        return failed(Result::failed(targetNotEmpty()));
    if (!Schema::build(target, withoutIndexes(tables), Schema::Rows::None, &why))
        return failed(Result::failed(QStringLiteral("无法建立数据表"), why));

    QList<const TableDef *> copying;
    for (const TableDef &table : tables) {
        if (!table.derived)
            copying.append(&table);
    }
    Copied out;
    Copier copier(source, target, progress);
    for (const TableDef *table : copying) {
        Result failure;
        const auto rows = copier.table(*table, failure);
        if (!rows)
            return failed(failure);
        out.tables.append({table->name, *rows});
    }
    for (const TableDef &table : tables) {
        if (table.derived && table.shipRows && !table.shipRows(target))
            return failed(Result::failed(QStringLiteral("无法建立数据表"), QStringLiteral("无法写入 %1 的数据").arg(table.name)));
    }

    if (!Schema::build(target, tables, Schema::Rows::None, &why))
        return failed(Result::failed(QStringLiteral("无法建立数据表"), why));

    // Counted again on both sides, before anything is kept.
    for (int i = 0; i < copying.size(); ++i) {
        const QString &name = copying.at(i)->name;
        const auto there = countRows(source, *copying.at(i));
        const auto here = countRows(target, *copying.at(i));
        if (!there || !here) {
            const Db::Connection &failing = there ? target : source;
            return failed(Result::failed(Reason::readFailed(), Db::whyReadFailed(failing, name + QStringLiteral("：") + DbTrouble::said(failing.lastError()))));
        }
        if (*there != *here || *here != out.tables.at(i).rows)
            return failed(Result::failed(countsDiffer(), QStringLiteral("%1：本机 %2 行，复制了 %3 行").arg(name).arg(*there).arg(*here)));
    }

    const Result committed = writing.commit();
    if (!committed)
        return failed(committed);
    out.result = Result::done();
    return out;
}

} // namespace DatabaseCopy
