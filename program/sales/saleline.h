#pragma once

#include "shared/data/names/heldnames.h"

#include <QList>
#include <QString>
#include <optional>

// One product line of a consumption as its boxes hold it: the texts as the
// picker filled them or the operator typed them, and the key of the product
// picked into it (0: a name typed, never picked), by which the save finds
// that product again.
struct SaleLine
{
    QString product;     // 产品名称
    QString description; // 规格型号
    QString price;       // 单 价, the market price per unit
    QString yfprice;     // 优惠价, the preferential price per unit
    QString num;         // 数 量
    QString points;      // 使用积分, points per unit
    qint64 productKey = 0;

    HeldNames::Picked picked() const { return {product, productKey}; }
    bool operator==(const SaleLine &) const = default;
};

namespace SaleLines {

// Whether line `i` is exactly as it was loaded from a stored consumption
// (`loaded`, by index).
bool asLoaded(const QList<SaleLine> &lines, const QList<SaleLine> &loaded, int i);

// The lines that count, by index: each line before the first blank one; a
// line exactly as it was loaded from a stored consumption (`loaded`, by
// index) is never taken as blank. The totals add these lines; a save stores
// them, or refuses a line whose quantity is no number (SaleRecord::refusal).
QList<int> counted(const QList<SaleLine> &lines, const QList<SaleLine> &loaded = {});

// A line a save stores: its index and its quantity (nothing: a line as
// loaded that held none).
struct Stored
{
    int index;
    std::optional<double> quantity;
};
// The lines a save stores: the counted lines whose quantity is a number and,
// blanks aside, not the text "0". A "0" line is skipped and the lines after
// it are still stored; a quantity such as "0.0" or "00" is a number like any
// other and is stored as a line of nothing. A line exactly as it was loaded
// is stored again as it was, also one whose stored quantity of nothing shows
// as "0" and one that held no quantity.
QList<Stored> stored(const QList<SaleLine> &lines, const QList<SaleLine> &loaded = {});

} // namespace SaleLines
