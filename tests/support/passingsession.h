#pragma once

#include "shared/data/session.h"

#include <memory>

// A session that passes everything to another: the base of a test's or the
// benchmark's session that watches what a counter sends.
class PassingSession : public Db::Session
{
public:
    explicit PassingSession(std::unique_ptr<Db::Session> inner)
        : m_inner(std::move(inner))
    {
    }
    Dialect::Engine engine() const override { return m_inner->engine(); }
    QString where() const override { return m_inner->where(); }
    QString name() const override { return m_inner->name(); }
    Db::Outcome run(const BoundSql &sql, Db::RowSink *sink) override { return m_inner->run(sql, sink); }
    QList<Db::Outcome> runTogether(const QList<BoundSql> &statements, const QList<Db::RowSink *> &sinks) override
    {
        return m_inner->runTogether(statements, sinks);
    }
    quint64 roundTrips() const override { return m_inner->roundTrips(); }
    bool isLost() const override { return m_inner->isLost(); }
    bool stillThere() override { return m_inner->stillThere(); }
    void interrupt() override { m_inner->interrupt(); }
    BoundSql tablesSql() const override { return m_inner->tablesSql(); }
    BoundSql columnsSql(const QString &table) const override { return m_inner->columnsSql(table); }

private:
    std::unique_ptr<Db::Session> m_inner;
};
