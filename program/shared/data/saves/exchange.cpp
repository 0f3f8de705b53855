/*
 * Collects statements for one executeTogether call and keeps, per statement, a read flag and a row
 * sink, all at the index its Step holds. send() fills the outcomes, and readers look up outcomes
 * and rows by that same index. Until send() has run, outcome lookups give an empty Outcome. A
 * failure is reported as a read or a write failure according to the flag of the last outcome
 * returned.
 */
#include "shared/data/saves/exchange.h"

#include "shared/data/saves/fieldrecord.h"

namespace Db {

// Every row of a statement, as values.
class Exchange::Rows final : public RowSink
{
public:
    explicit Rows(bool withNames)
        : m_withNames(withNames)
    {
    }
    bool wantsNames() const override { return m_withNames; }
    void names(const QStringList &names) override { columns = names; }
    // Keeps every cell of the row as a variant, in column order.
    void row(const RowReader::Cell *cells, int count) override
    {
        QVariantList values;
        values.reserve(count);
        for (int c = 0; c < count; ++c)
            values << cells[c].toVariant();
        rows << values;
    }
    QList<QVariantList> rows;
    QStringList columns;

private:
    bool m_withNames = false;
};

Exchange::Exchange(Connection db)
    : m_db(std::move(db))
{
}

Exchange::~Exchange() = default;

Exchange::Step Exchange::add(const BoundSql &sql, bool reads, Names names)
{
    Step step;
    // The step's index is the position the statement takes. m_statements, m_reads and m_rows grow
    // together, so one index reaches all three.
    step.m_at = m_statements.size();
    m_statements << sql;
    m_reads << reads;
    m_rows.push_back(std::make_unique<Rows>(names == Names::With));
    return step;
}

Exchange::Step Exchange::read(const BoundSql &sql, Names names)
{
    return add(sql, true, names);
}

Exchange::Step Exchange::write(const BoundSql &sql)
{
    return add(sql, false);
}

Exchange::Step Exchange::insert(const BoundSql &sql)
{
    // The statement is passed through insertTellingKey before it is kept. newKey() looks for the
    // key in its first row, else in its outcome's lastKey.
    return add(insertTellingKey(m_db, sql), false);
}

std::optional<Result> Exchange::send()
{
    QList<RowSink *> sinks;
    for (const auto &rows : m_rows)
        sinks << rows.get();
    m_outcomes = executeTogether(m_db, m_statements, sinks);
    // Success needs an outcome for every statement, with the last of them ok. An empty exchange,
    // with no outcomes at all, also counts as success.
    if (m_outcomes.size() == m_statements.size() && (m_outcomes.isEmpty() || m_outcomes.constLast().ok()))
        return std::nullopt;
    // None ran when the shop's turn, taken before them, could not be had.
    const qsizetype at = m_outcomes.size() - 1;
    // With no outcome at all, the reason comes from the connection's last error.
    if (at < 0)
        return writeFailure(m_db, m_db.lastError());
    // Otherwise the last outcome is the failed one, since statements after a failure return none;
    // its flag chooses a read or a write reason.
    if (m_reads.at(at))
        return readFailed(m_db);
    return writeFailure(m_db, m_outcomes.at(at).error);
}

std::optional<Result> Exchange::send(Step check, const Allowed &allowed)
{
    const auto why = send();
    // Only a check whose read ran is judged. Its refusal replaces whatever send() returned.
    if (ran(check)) {
        if (Result ok = allowed(rows(check)); !ok)
            return ok;
    }
    return why;
}

bool Exchange::ran(Step step) const
{
    return step.m_at >= 0 && step.m_at < m_outcomes.size() && m_outcomes.at(step.m_at).ok();
}

const Outcome &Exchange::outcome(Step step) const
{
    // A step never added, or not reached before a failure, gets this empty Outcome instead of an
    // access past the list.
    static const Outcome none;
    return step.m_at >= 0 && step.m_at < m_outcomes.size() ? m_outcomes.at(step.m_at) : none;
}

const QList<QVariantList> &Exchange::rows(Step step) const
{
    static const QList<QVariantList> none;
    return step.m_at >= 0 && step.m_at < qsizetype(m_rows.size()) ? m_rows.at(step.m_at)->rows : none;
}

std::optional<QVariantList> Exchange::firstRow(Step step) const
{
    const QList<QVariantList> &all = rows(step);
    if (all.isEmpty())
        return std::nullopt;
    return all.constFirst();
}

std::optional<QSqlRecord> Exchange::record(Step step) const
{
    if (step.m_at < 0 || step.m_at >= qsizetype(m_rows.size()))
        return std::nullopt;
    const Rows &read = *m_rows.at(step.m_at);
    if (read.rows.isEmpty())
        return std::nullopt;
    return fieldRecord(read.columns, read.rows.constFirst());
}

qint64 Exchange::count(Step step) const
{
    const auto row = firstRow(step);
    // A missing row or cell gives -1 rather than 0, so a real count of zero stays distinct.
    return row && !row->isEmpty() ? row->constFirst().toLongLong() : -1;
}

qint64 Exchange::newKey(Step step) const
{
    const auto row = firstRow(step);
    if (row && !row->isEmpty())
        return row->constFirst().toLongLong();
    return outcome(step).lastKey;
}

} // namespace Db
