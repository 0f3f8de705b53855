#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The five lists the main grid shows. The mode text is what the hidden box
// SelectFun holds and what the other windows set before they refresh a list.
enum class ListMode { Members, Interactions, PointsExchanges, Sales, Feedback };

namespace ListModes {

QString text(ListMode mode); // "CustList", "ActionList", ...
std::optional<ListMode> fromText(const QString &text);

// How a column's stored values are shown: amounts as currency, to the
// ten-thousandth a money column keeps.
enum class Shown { AsStored, Date, DateTime, Money };

struct Column
{
    QString caption;
    int widthTwips;
    Shown shown = Shown::AsStored;
    // The longest value the column usually holds (a phone number, an
    // amount), for values stored as shown; empty where the design's width
    // serves.
    QString widest = {};
};

// The longest value a column usually shows: a full date, a date with its
// time, or the column's own; the column is never narrower than it.
QString widestValue(const Column &column);

// The grid columns of a list, in the order of its select list. Column 0 is the
// record's key: captioned "id", 0 wide, never visible.
const QList<Column> &columns(ListMode mode);

// The fields the quick-search chooser offers for a list. The consumption list
// reached through the view menu offers "自定义字段2" as well.
QStringList searchFields(ListMode mode, bool withCustomField2 = false);
// What the chooser holds before the first switch of list.
QStringList designSearchFields();

} // namespace ListModes
