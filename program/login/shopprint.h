#pragma once

#include "shared/data/connection.h"
#include "shared/data/result.h"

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

// Stores name, address and phone trimmed, the two receipt lines and the font
// size as typed.
Result save(Db::Connection db, const Details &typed);

} // namespace ShopPrint
