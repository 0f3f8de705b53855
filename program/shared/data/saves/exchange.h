#pragma once

#include "shared/data/sessions/connection.h"

#include <QList>
#include <QVariantList>
#include <memory>
#include <optional>
#include <vector>

namespace Db {

// Statements sent together: one exchange with a server (executeTogether).
// Each is added with a step of its own, by which its outcome and rows are
// read once the exchange is back, whatever was added before or after it:
//
//     Db::Exchange writes(db);
//     const auto member = writes.read(memberCountSql(id));
//     const auto head = writes.insert(header.insertSql());
//     if (const auto why = writes.send())
//         return failed(*why);
//     if (writes.count(member) <= 0) ...
//     const qint64 saleId = writes.newKey(head);
class Exchange
{
public:
    // A statement of the exchange.
    class Step
    {
        friend class Exchange;
        qsizetype m_at = -1;
    };

    explicit Exchange(Connection db);
    ~Exchange();
    Exchange(const Exchange &) = delete;
    Exchange &operator=(const Exchange &) = delete;

    // A statement whose rows are kept, with its columns' names when asked
    // (record()); its failure is a failed read.
    enum class Names { Without, With };
    Step read(const BoundSql &sql, Names names = Names::Without);
    // A statement that writes; its failure is a failed write.
    Step write(const BoundSql &sql);
    // An insert, which tells the new row's key (newKey()).
    Step insert(const BoundSql &sql);

    bool isEmpty() const { return m_statements.isEmpty(); }
    const Connection &connection() const { return m_db; }

    // Sends every statement added: nothing when each ran, else why the first
    // that failed did. Those after a failure are not run.
    std::optional<Result> send();
    // The same for an exchange in which `check` reads what `allowed`
    // decides on (a save's writes with the check of what its reads found):
    // also `allowed`'s refusal, which is the reason even when a statement
    // after the check failed for it (an index refusing a name the check
    // found held).
    std::optional<Result> send(Step check, const Allowed &allowed);

    // Whether the statement ran, without failing.
    bool ran(Step step) const;
    const Outcome &outcome(Step step) const;
    // The rows of a read, every cell of each.
    const QList<QVariantList> &rows(Step step) const;
    // The first row; nothing without one.
    std::optional<QVariantList> firstRow(Step step) const;
    // The first row by its columns' names (a read with names); nothing without a row.
    std::optional<QSqlRecord> record(Step step) const;
    // The first cell of the first row as a whole number (a count); -1 without one.
    qint64 count(Step step) const;
    // The key of the row an insert made.
    qint64 newKey(Step step) const;

private:
    class Rows;
    Step add(const BoundSql &sql, bool reads, Names names = Names::Without);

    Connection m_db;
    QList<BoundSql> m_statements;
    QList<bool> m_reads;
    std::vector<std::unique_ptr<Rows>> m_rows;
    QList<Outcome> m_outcomes;
};

} // namespace Db
