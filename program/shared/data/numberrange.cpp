/*
 * Gives the ranges of numbers that columns and counters keep exactly, checks a number against
 * them, and words the Chinese refusal that names the box and the range. holds() rounds first, by
 * the range's decimals. refusal(box, typed) reads the typed text through Convert::toNumber, or
 * recognises pastText(), before deciding.
 */
#include "numberrange.h"

#include "conversions.h"

#include <limits>

NumberRange NumberRange::int16()
{
    // Decimals 0 means a value is rounded half to even before the check: 32767.4 becomes 32767 and
    // is held, 32767.5 becomes 32768 and is refused, and -32768.5 becomes -32768 and is held.
    return {double(std::numeric_limits<qint16>::min()), double(std::numeric_limits<qint16>::max()), 0};
}

NumberRange NumberRange::int32()
{
    return {double(std::numeric_limits<qint32>::min()), double(std::numeric_limits<qint32>::max()), 0};
}

std::optional<NumberRange> NumberRange::ofColumn(ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::AutoKey:
    // AutoKey shares the 32-bit range of Integer.
    case ColumnKind::Integer: return int32();
    // A double keeps 15 significant digits through the database and back.
    case ColumnKind::Money: return NumberRange{-99999999999.9999, 99999999999.9999, 4};
    // Decimals -1 makes holds() compare the value as given, with no rounding.
    case ColumnKind::Real: return NumberRange{-999999999999999.0, 999999999999999.0, -1};
    case ColumnKind::Text:
    case ColumnKind::Date:
    case ColumnKind::DateTime: break;
    }
    return std::nullopt;
}

std::optional<NumberRange> NumberRange::ofColumn(const TableDef &table, const QString &column)
{
    const ColumnDef *c = table.column(column);
    return c ? ofColumn(c->kind) : std::nullopt;
}

bool NumberRange::holds(double value) const
{
    const double kept = decimals < 0 ? value : Convert::roundHalfEven(value, decimals);
    return kept >= low && kept <= high;
}

QString NumberRange::text() const
{
    return Convert::plainNumber(low) + QStringLiteral(" 至 ") + Convert::plainNumber(high);
}

QString NumberRange::refusal(const QString &box) const
{
    return box + QStringLiteral("超出范围（") + text() + QStringLiteral("）");
}

QString NumberRange::pastText()
{
    return QStringLiteral("超出范围");
}

QString NumberRange::refusal(const QString &box, const QString &typed) const
{
    // The text shown for a total past its range is no number, yet it is refused as out of range;
    // blanks around it do not matter.
    if (typed.trimmed() == pastText())
        return refusal(box);
    const auto number = Convert::toNumber(typed);
    // A text that reads as no number gives an empty refusal, as does a number inside the range.
    if (!number || holds(*number))
        return {};
    return refusal(box);
}
