#pragma once

#include "shared/data/schema/schema.h"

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
    // The decimals kept: 0 whole numbers, 4 amounts; -1 what a double keeps,
    // 15 significant digits. holds() checks a number after rounding to them
    // (a half to the even neighbour); a typed one with more is refused
    // (NumberBox).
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

    // The refusal of a number outside the range: the box's name, "超出范围"
    // and the range.
    QString refusal(const QString &box) const;

    // What a box computed by the program (a total) shows in place of a
    // number past the range it is saved in: the words its refusal will say.
    static QString pastText();
};

// A box taking an amount, a quantity, points or a count, as a save reads it:
// every such box goes through read(), so that each answers alike. The text
// is taken by Convert::typedNumber; then a box that must hold a number
// refuses an empty one, a fraction where whole numbers are kept and more
// decimals than its range keeps are refused, and a number outside the range
// (or the words a total past its range shows, pastText) is refused. Each
// refusal names the box.
struct NumberBox
{
    QString name;       // how refusals name the box: 充值金额, 第2行数量
    NumberRange range;
    bool mayBeEmpty = false; // an empty box is nothing typed, not refused
    // The refusal of text that is no number, and of an empty box that must
    // hold one, where the program has words of its own; else name +
    // "不是数值" and name + "不能为空".
    QString notNumber = {};
    QString empty = {};

    struct Read
    {
        std::optional<double> number; // nothing: refused, or empty and may be
        QString refusal;
        bool isEmpty() const { return !number && refusal.isEmpty(); }
    };
    Read read(const QString &typed) const;

    // The refusals' words.
    QString notNumberRefusal() const;
    QString emptyRefusal() const;
    QString fractionRefusal() const;  // 必须是整数（-32768 至 32767）
    QString decimalsRefusal() const;  // 最多 4 位小数
};
