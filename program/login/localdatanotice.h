#pragma once

#include "shared/data/sessions/connection.h"

#include <QString>
#include <optional>

// A counter that logs into a server another counter filled keeps its own
// shop in its own file: it is told so once, with what that file holds, so
// that nobody takes the shop for lost when the server's lists show others.
// Once is once for the server's database, whatever address reaches it (a
// name, a number, localhost). What was told, or copied, is remembered in this
// machine's own database, with the shop it is about, not in the user's
// settings.
namespace LocalDataNotice {

struct Notice
{
    QString text;
    QString serverKey; // what the server database is remembered by
};

// The notice for the server database `server`: what this machine's own
// file holds (members and consumptions). Nothing when the file holds no
// member, cannot be read, or the notice was given for this database before.
std::optional<Notice> due(const Db::Connection &server);

// Remembers that `notice` was given, without asking the server again.
void given(const Notice &notice);

// Remembers that the notice was given for the server database `server`.
void given(const Db::Connection &server);

} // namespace LocalDataNotice
