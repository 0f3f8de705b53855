/*
 * Declares ServerDialect, a final Dialect in which every member is a const override, so code
 * holding a Dialect pointer or reference reaches these texts through virtual calls, and the class
 * itself keeps no state.
 */
#pragma once

#include "dialect.h"

// The texts of a PostgreSQL server that several workstations share.
class ServerDialect final : public Dialect
{
public:
    Engine engine() const override { return Engine::Sqlite; }
    QStringList beginSql(bool writes) const override;
    bool tellsNewKeys() const override;
    // Like monthDay and filterOnly, this answers with BoundSql rather than bare text, so whatever
    // values its statement needs travel in order beside its '?' placeholders.
    BoundSql keyCounterPast(const QString &table, const QString &key) const override;
    QString columnType(ColumnKind kind) const override;
    QString declared(const QString &name) const override;
    QString catalogued(const QString &name) const override;
    QStringList typesSql() const override;
    QString indexesSql() const override;
    QString buildersTurn() const override;
    QString exact(const QString &expr) const override;
    QString like(const QString &expr, bool negated = false) const override;
    QString asReal(const QString &expr) const override;
    QString folded(const QString &expr) const override;
    // The needle defaults to a lone '?' placeholder, so a caller who passes none binds the
    // needle's value in that place.
    QString contains(const QString &haystack, const QString &needle = QStringLiteral("?")) const override;
    QString startsWithIsoDate(const QString &column) const override;
    QString isDate(const QString &column) const override;
    BoundSql monthDay(const QString &column, int days) const override;
    QString moment(const QString &column) const override;
    QString number(const QString &column) const override;
    QString wholeNumber(const QString &column) const override;
    QString rarelyTrue(const QString &condition) const override;
    BoundSql filterOnly(const BoundSql &condition) const override;
    QString eachWithItsRow(const QString &rows, const QString &table, const QString &alias, const QString &columns,
                           const QString &key, const QString &rowKey) const override;
};
