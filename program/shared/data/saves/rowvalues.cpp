/*
 * Gathers one table's columns for a row, each as a bound value or as SQL computed in the
 * statement, and turns them into an INSERT or an UPDATE. setText converts typed text by column
 * kind, setValue normalises values for money and text columns, and setComputed stores an
 * expression. A column sits in only one of the two lists, with the later call replacing the
 * earlier one. Both statements put the plain values first and then the computed columns, binding
 * parameters in that order.
 */
#include "shared/data/saves/rowvalues.h"

#include "shared/data/values/conversions.h"
#include "shared/data/sessions/dialect.h"
#include "shared/data/values/money.h"
#include "shared/data/saves/numberrange.h"

#include <QStringList>

RowValues::RowValues(const TableDef &table)
    : m_table(table)
{
}

QVariant RowValues::convert(ColumnKind kind, const QString &raw)
{
    // Text is kept as typed, untrimmed. A null text becomes an empty one, so that it is not bound
    // as no value.
    if (kind == ColumnKind::Text)
        return raw.isNull() ? QVariant(QStringLiteral("")) : QVariant(raw);
    const QString text = raw.trimmed();
    // Numbers as an operator types them (Convert::typedNumber); every
    // number column has its range.
    std::optional<Convert::TypedNumber> typed;
    // Only number kinds have a range. For them, text that cannot be read, or that falls outside
    // the range, gives a null variant, which setText takes as a refusal.
    if (const auto range = NumberRange::ofColumn(kind)) {
        typed = Convert::typedNumber(text);
        if (!typed || !range->holds(typed->value))
            return {};
    }
    switch (kind) {
    case ColumnKind::Text: break;
    case ColumnKind::AutoKey:
    // typed is always set on the number branches, because every number kind has a range and would
    // have returned above otherwise.
    case ColumnKind::Integer: return QVariant(*Convert::toInt32(typed->value));
    case ColumnKind::Real: return QVariant(typed->value);
    case ColumnKind::Money: {
        const auto m = Money::fromDouble(typed->value);
        return m ? QVariant(m->toDouble()) : QVariant();
    }
    case ColumnKind::Date: {
        // An empty date becomes an empty text rather than null, so setText stores it instead of
        // refusing it.
        if (text.isEmpty())
            return QString();
        const auto d = Convert::toDate(text);
        return d ? QVariant(Convert::isoDate(*d)) : QVariant();
    }
    case ColumnKind::DateTime: {
        if (text.isEmpty())
            return QString();
        const auto dt = Convert::toDateTime(text);
        return dt ? QVariant(Convert::isoDateTime(*dt)) : QVariant();
    }
    }
    return {};
}

bool RowValues::setText(const QString &column, const QString &text)
{
    const ColumnDef *c = m_table.column(column);
    Q_ASSERT_X(c, "RowValues::setText", qPrintable(column));
    if (!c)
        return false;
    const QVariant v = convert(c->kind, text);
    // Null means refused, and the row keeps whatever the column held before.
    if (v.isNull())
        return false;
    setValue(c->name, v);
    return true;
}

void RowValues::setValue(const QString &column, const QVariant &value)
{
    const ColumnDef *c = m_table.column(column);
    Q_ASSERT_X(c, "RowValues::setValue", qPrintable(column));
    // In release builds an unknown column passes under the given name, because Q_ASSERT_X stops
    // only debug builds.
    const QString name = c ? c->name : column;
    QVariant v = value;
    if (c && !v.isNull()) {
        const bool numeric = v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong
                             || v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Bool;
        // Money goes through Money::fromDouble, so the stored double is what Money makes of it. A
        // value Money refuses becomes null.
        if (c->kind == ColumnKind::Money && v.canConvert<double>()) {
            const auto m = Money::fromDouble(v.toDouble());
            v = m ? QVariant(m->toDouble()) : QVariant();
        }
        else if (c->kind == ColumnKind::Text && numeric)
            v = Convert::plainNumber(v.toDouble()); // switches written as 1/0 read back as "1"/"0"
        // A box left empty (an unchosen list among them) holds an empty text,
        // which would otherwise be bound as no value.
        else if (c->kind == ColumnKind::Text && v.typeId() == QMetaType::QString && v.toString().isNull())
            v = QStringLiteral("");
    }
    // Setting a value drops any computed expression for the column, so a column never appears
    // twice in a statement.
    m_computed.removeIf([&name](const auto &entry) { return entry.first == name; });
    // An existing entry is replaced in place, which keeps the column's position in the statement.
    for (auto &entry : m_values) {
        if (entry.first == name) {
            entry.second = v;
            return;
        }
    }
    m_values.append({name, v});
}

void RowValues::setComputed(const QString &column, const BoundSql &sql)
{
    const ColumnDef *c = m_table.column(column);
    Q_ASSERT_X(c, "RowValues::setComputed", qPrintable(column));
    const QString name = c ? c->name : column;
    m_values.removeIf([&name](const auto &entry) { return entry.first == name; });
    m_computed.removeIf([&name](const auto &entry) { return entry.first == name; });
    m_computed.append({name, sql});
}

bool RowValues::contains(const QString &column) const
{
    for (const auto &entry : m_values) {
        // Lookups ignore case. Computed columns are not searched here, only plain values.
        if (entry.first.compare(column, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QVariant RowValues::value(const QString &column) const
{
    for (const auto &entry : m_values) {
        if (entry.first.compare(column, Qt::CaseInsensitive) == 0)
            return entry.second;
    }
    return {};
}

static QString quoted(const QString &name)
{
    return Dialect::name(name);
}

BoundSql RowValues::insertSql() const
{
    QStringList names, marks;
    QVariantList values;
    for (const auto &entry : m_values) {
        names << quoted(entry.first);
        marks << QStringLiteral("?");
        values << entry.second;
    }
    for (const auto &entry : m_computed) {
        names << quoted(entry.first);
        marks << entry.second.sql;
        values << entry.second.values;
    }
    // A row with no columns is inserted with every column at its default.
    if (names.isEmpty())
        return {QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoted(m_table.name)), {}};
    // Example: value A and computed B give INSERT INTO t (A, B) VALUES (?, B's expression), with
    // A's value bound first and then B's parameters.
    return {QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(quoted(m_table.name), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
            values};
}

BoundSql RowValues::updateSql(const BoundSql &where) const
{
    QStringList sets;
    QVariantList values;
    for (const auto &entry : m_values) {
        sets << quoted(entry.first) + QStringLiteral(" = ?");
        values << entry.second;
    }
    for (const auto &entry : m_computed) {
        sets << quoted(entry.first) + QStringLiteral(" = ") + entry.second.sql;
        values << entry.second.values;
    }
    BoundSql out{QStringLiteral("UPDATE %1 SET %2").arg(quoted(m_table.name), sets.join(QStringLiteral(", "))), values};
    // The where clause follows the SET list, so its parameters come after every value that is set.
    return out + whereClause(where);
}
