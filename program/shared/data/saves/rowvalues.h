#pragma once

#include "shared/data/sessions/boundsql.h"
#include "shared/data/schema/schema.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

// The values of one row to insert or update, converted for their columns.
// A typed text that does not convert for its column (letters in a number
// column, a non-date in a date column) is left out: an insert then leaves the
// column at its default, an update leaves it unchanged. Nothing ever stores
// text in a number column, nor a number the column cannot hold exactly (the
// save refuses those first, naming the box: NumberRange). Texts are stored as
// typed; an empty one is an empty text, never no value.
class RowValues
{
public:
    explicit RowValues(const TableDef &table);

    // Converts `text` for the column; false when it was left out. Numbers
    // (read as typed numbers, Convert::typedNumber) and dates are read
    // without the blanks around them; texts keep them.
    bool setText(const QString &column, const QString &text);
    // A value already of the right kind (a flag, a key, a computed amount).
    void setValue(const QString &column, const QVariant &value);
    // A value the database works out as it writes the row: `sql`, an
    // expression (a statement of one value in brackets) with its values.
    void setComputed(const QString &column, const BoundSql &sql);

    bool isEmpty() const { return m_values.isEmpty() && m_computed.isEmpty(); }
    bool contains(const QString &column) const;
    QVariant value(const QString &column) const;

    BoundSql insertSql() const;
    BoundSql updateSql(const BoundSql &where) const;

    // The stored form of a typed text for a column of `kind`, or null when it
    // does not convert or lies beyond what the column holds.
    static QVariant convert(ColumnKind kind, const QString &text);

private:
    const TableDef &m_table;
    QList<QPair<QString, QVariant>> m_values;
    QList<QPair<QString, BoundSql>> m_computed;
};
