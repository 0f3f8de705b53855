#pragma once

#include "shared/data/sessions/connection.h"
#include "shared/data/saves/result.h"

#include <QString>

// The shop's own data in the settings row of the database in use, which every
// workstation prints on its receipts.
namespace ShopPrint {

struct Details
{
    QString name;     // KH_name
    QString address;  // KH_add
    QString phone;    // KH_tel
    QString line1;    // des1
    QString line2;    // des2
    QString fontSize; // Prtfontsize
};

// The stored details; empty ones when the row cannot be read.
Details load(Db::Connection db);

// The refusal of a font size the receipt cannot print at, read as every
// typed number is (NumberBox "打印字号" in DriveInfo::printFontSizes; empty:
// the printer's own size); empty when it can.
QString refusal(const Details &typed);

// Stores name, address and phone trimmed, the two receipt lines as typed
// and the font size as its number ("" when empty); refused, with nothing
// written, as refusal() says.
Result save(Db::Connection db, const Details &typed);

} // namespace ShopPrint
