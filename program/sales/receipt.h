#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// The receipt of a consumption: plain text for a fixed-pitch font, every line
// ending in a line feed, columns padded by display width.
namespace Receipt {

// The shop's texts of the settings row.
struct Shop
{
    QString name;     // KH_name, the title
    QString closing1; // des1
    QString closing2; // des2
};

// The member's values after the consumption was booked.
struct Member
{
    QString mobile;
    QString phones;
    QString address;
    QString balance;
    QString points;
};

struct Line
{
    QString product;
    QString quantity;
    QString price; // the market price per unit
    QString points;
};

struct Data
{
    std::optional<Shop> shop; // nothing: the settings row could not be read
    QDateTime time;
    QString number; // the consumption's number as stored
    QString memberNumber;
    QString memberName;
    QList<Line> lines; // the saved lines, in order
    std::optional<Member> member; // nothing: the member row could not be read (unused when edited)
    QString total;      // totalMx
    QString discounted; // Text1
    // What came off the member's card and points (SaleCharge::text), when
    // anything did; a new consumption's alone.
    QString charged;
};

// The whole receipt of a new consumption; what was charged follows the
// totals on a line of its own.
QString text(const Data &data);

// The receipt of an edited consumption: no phone, address or balance, the
// member's number and name followed by an empty line, the totals line
// without a line feed of its own.
QString editedText(const Data &data);

// A moment as the receipt shows it: the short date, a blank, the time of day
// with seconds.
QString timeText(const QDateTime &moment);

} // namespace Receipt
