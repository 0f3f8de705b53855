#pragma once

#include "shared/data/sessions/connection.h"

#include <QDate>
#include <QDateTime>
#include <optional>

// The shop's clock. On a server it is the server's, which every counter
// shares, so that one counter's wrong clock dates nobody else's numbers; on
// a file it is this counter's own (Clock).
namespace ShopClock {

struct Reading
{
    QDateTime moment; // as the server writes it, in its own time zone
    qint64 secsSinceEpoch = 0;
};

// The server's clock now; nothing on a file, or when it cannot be read.
std::optional<Reading> server(const Db::Connection &db);

// The shop's day: the server's on a server, else (and when the server's
// cannot be read) this counter's.
QDate today(const Db::Connection &db);

} // namespace ShopClock
