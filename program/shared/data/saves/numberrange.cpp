/*
 * Defines the ranges a number must fall in and reads a typed box against them. ofColumn maps a
 * column kind to its range. holds() rounds to the kept decimals before comparing. NumberBox::read
 * runs its checks in a fixed order, so the first rule broken gives the refusal, and every refusal
 * names the box.
 */
#include "shared/data/saves/numberrange.h"

#include "shared/data/values/conversions.h"

#include <limits>

NumberRange NumberRange::int16()
{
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
    case ColumnKind::Integer: return int32();
    // A double keeps 15 significant digits through the database and back.
    case ColumnKind::Money: return NumberRange{-99999999999.9999, 99999999999.9999, 4};
    // With decimals -1, holds() compares the value unrounded, and read() limits the number of
    // significant digits instead.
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
    // Example for a 16-bit range: 32767.4 rounds to 32767 and is held. 32767.5 rounds half to
    // even, giving 32768, which is refused.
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

QString NumberBox::notNumberRefusal() const
{
    return notNumber.isEmpty() ? name + QStringLiteral("不是数值") : notNumber;
}

QString NumberBox::emptyRefusal() const
{
    return empty.isEmpty() ? name + QStringLiteral("不能为空") : empty;
}

QString NumberBox::fractionRefusal() const
{
    return name + QStringLiteral("必须是整数（") + range.text() + QStringLiteral("）");
}

QString NumberBox::decimalsRefusal() const
{
    // A range with decimals -1 (Real) keeps significant digits rather than decimals, so its limit
    // is stated that way.
    if (range.decimals < 0)
        return name + QStringLiteral("最多 15 位有效数字");
    return name + QStringLiteral("最多 %1 位小数").arg(range.decimals);
}

NumberBox::Read NumberBox::read(const QString &typed) const
{
    Read out;
    // A blank box gives either nothing (Read::isEmpty) or a refusal, never a number.
    if (typed.trimmed().isEmpty()) {
        if (!mayBeEmpty)
            out.refusal = emptyRefusal();
        return out;
    }
    // A total that shows the past-range words reads back as the range refusal, not as text that is
    // no number.
    if (typed.trimmed() == NumberRange::pastText()) {
        out.refusal = range.refusal(name);
        return out;
    }
    const auto number = Convert::typedNumber(typed);
    if (!number) {
        out.refusal = notNumberRefusal();
        return out;
    }
    // A whole number or an amount is told what it may hold first; a double
    // keeps fifteen digits of a number in its range.
    if (range.decimals == 0 && number->decimals > 0)
        out.refusal = fractionRefusal();
    else if (range.decimals > 0 && number->decimals > range.decimals)
        out.refusal = decimalsRefusal();
    else if (!range.holds(number->value))
        out.refusal = range.refusal(name);
    else if (range.decimals < 0 && number->significant > 15)
        out.refusal = decimalsRefusal();
    else
        out.number = number->value;
    return out;
}
