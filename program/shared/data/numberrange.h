#pragma once

#include "schema.h"

#include <QString>
#include <optional>

// The numbers a save can keep exactly: in a column of the database, or in the
// whole number a member is charged with. A typed number beyond them is
// refused by naming its box and the range ("充值金额超出范围（-32768 至
// 32767）"), never stored changed or dropped.
struct NumberRange
{
    double low = 0;
    double high = 0;
    // Whole numbers are checked after rounding (a half to the even
    // neighbour), amounts after rounding to ten-thousandths; -1: as typed.
    int decimals = -1;

    // 16 and 32 bits, the whole numbers the program converts typed counts,
    // points and charged amounts to.
    static NumberRange int16();
    static NumberRange int32();
    // What a column of the kind holds exactly: Integer 32 bits; Money
    // 15 significant digits at four decimals (-99999999999.9999 to
    // 99999999999.9999); Real 15 digits (-999999999999999 to
    // 999999999999999). Nothing for texts and dates.
    static std::optional<NumberRange> ofColumn(ColumnKind kind);
    // The same for a column of a table, by name; nothing for an unknown one.
    static std::optional<NumberRange> ofColumn(const TableDef &table, const QString &column);

    bool holds(double value) const;
    // "-32768 至 32767"
    QString text() const;

    // The refusal when `typed` reads as a number outside the range, or is the
    // text a total past its range shows (pastText): the box's name, "超出范围"
    // and the range; empty for text that is no number (the saves give those
    // their own treatment) and for a number inside it.
    QString refusal(const QString &box, const QString &typed) const;
    QString refusal(const QString &box) const;

    // What a box computed by the program (a total) shows in place of a
    // number past the range it is saved in: the words its refusal will say.
    static QString pastText();
};
