#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

// SQL text with '?' placeholders and the values that go into them, in order.
// Windows hand queries to one another in this form, never as text with values
// glued in.
struct BoundSql
{
    QString sql;
    QVariantList values;

    bool isEmpty() const { return sql.isEmpty(); }
    bool operator==(const BoundSql &) const = default;
};

// Conditions joined with " and "; empty conditions are left out.
BoundSql andJoin(const QList<BoundSql> &conditions);

// " where <condition>" or nothing when the condition is empty.
BoundSql whereClause(const BoundSql &condition);

// Concatenates SQL pieces, keeping the placeholder values in order.
BoundSql operator+(const BoundSql &a, const BoundSql &b);
BoundSql operator+(const BoundSql &a, const QString &sqlText);
