#pragma once

#include <QList>
#include <QString>

// One product line of a consumption as its boxes hold it: the texts as the
// picker filled them or the operator typed them.
struct SaleLine
{
    QString product;     // 产品名称
    QString description; // 规格型号
    QString price;       // 单 价, the market price per unit
    QString yfprice;     // 优惠价, the preferential price per unit
    QString num;         // 数 量
    QString points;      // 使用积分, points per unit

    bool operator==(const SaleLine &) const = default;
};

namespace SaleLines {

// The lines that count, by index: line 0 always, then each next line while
// its quantity reads as a number. The totals add these lines and the save
// stores those of them whose quantity is a number other than the text "0", so
// that what is stored matches what the totals show.
QList<int> counted(const QList<SaleLine> &lines);

// A line a save stores: its index and its quantity.
struct Stored
{
    int index;
    double quantity;
};
// The lines a save stores: the counted lines whose quantity is a number and,
// blanks aside, not the text "0". A "0" line is skipped and the lines after
// it are still stored; a quantity such as "0.0" or "00" is a number like any
// other and is stored as a line of nothing. A line exactly as it was loaded
// from a stored consumption (`loaded`, by index) is stored again as it was,
// also one whose stored quantity of nothing shows as "0".
QList<Stored> stored(const QList<SaleLine> &lines, const QList<SaleLine> &loaded = {});

} // namespace SaleLines
