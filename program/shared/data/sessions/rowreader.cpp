/*
 * Each reader runs its statement through Db::execute with a sink of its own that takes the rows as
 * they are stepped, so nothing is kept but what the caller asks for: the keys, the column names, a
 * packed Block, or one call a row. A failed run gives nullopt or false, with the database's words
 * in *error when a pointer is given.
 */
#include "shared/data/sessions/rowreader.h"

#include "shared/data/sessions/dbtrouble.h"

namespace RowReader {
namespace {

bool ran(const Db::Outcome &out, QString *error)
{
    if (!out.ok() && error)
        *error = DbTrouble::said(out.error);
    return out.ok();
}

class Keys final : public Db::RowSink
{
public:
    explicit Keys(const std::function<void(qint64)> &progress)
        : m_progress(progress)
    {
    }
    void row(const Cell *cells, int count) override
    {
        // Often enough for a busy box to count, rarely enough to cost nothing.
        constexpr size_t progressEvery = 16384;
        // A row without columns counts as key 0, so there is still one key a row.
        if (count < 1)
            keys.push_back(0);
        else
            keys.push_back(cells[0].kind == Cell::Kind::Integer ? cells[0].integer : cells[0].toVariant().toLongLong());
        // Progress is told at 16384, 32768, … keys, never for the run of rows after the last
        // multiple.
        if (m_progress && keys.size() % progressEvery == 0)
            m_progress(qint64(keys.size()));
    }
    std::vector<qint64> keys;

private:
    const std::function<void(qint64)> &m_progress;
};

class Names final : public Db::RowSink
{
public:
    bool wantsNames() const override { return true; }
    void names(const QStringList &names) override { list = names; }
    void row(const Cell *, int) override {}
    QStringList list;
};

class Into final : public Db::RowSink
{
public:
    explicit Into(Block &block)
        : m_writer(block)
    {
    }
    void row(const Cell *cells, int count) override { m_writer.add(cells, count); }

private:
    BlockWriter m_writer;
};

class Each final : public Db::RowSink
{
public:
    explicit Each(const std::function<void(const QList<Cell> &)> &row)
        : m_row(row)
    {
    }
    void row(const Cell *cells, int count) override
    {
        // The list is reused from row to row, so the callback must copy any cell it keeps; the
        // cells' bytes are valid only during the call.
        m_cells.resize(count);
        std::copy_n(cells, count, m_cells.begin());
        m_row(m_cells);
    }

private:
    const std::function<void(const QList<Cell> &)> &m_row;
    QList<Cell> m_cells;
};

} // namespace

std::optional<std::vector<qint64>> keys(const Db::Connection &db, const BoundSql &sql, QString *error,
                                        const std::function<void(qint64)> &progress)
{
    Keys sink(progress);
    if (!ran(Db::execute(db, sql, &sink), error))
        return std::nullopt;
    return std::move(sink.keys);
}

std::optional<QStringList> columnNames(const Db::Connection &db, const BoundSql &sql, QString *error)
{
    Names sink;
    // limit 0 steps no row but still hands the sink the names.
    if (!ran(Db::execute(db, sql + QStringLiteral(" limit 0"), &sink), error))
        return std::nullopt;
    return sink.list;
}

bool readBlock(const Db::Connection &db, const BoundSql &sql, Block &block, QString *error)
{
    Into sink(block);
    return ran(Db::execute(db, sql, &sink), error);
}

bool eachRow(const Db::Connection &db, const BoundSql &sql, const std::function<void(const QList<Cell> &)> &row,
             QString *error)
{
    Each sink(row);
    return ran(Db::execute(db, sql, &sink), error);
}

} // namespace RowReader
