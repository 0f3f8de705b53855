#pragma once

#include <QString>
#include <optional>

// A counter that logs into a server another counter filled keeps its own
// shop in its own file: it is told so once, with what that file holds, so
// that nobody takes the shop for lost when the server's lists show others.
namespace LocalDataNotice {

// The notice for the server at `address`: what this machine's own file
// holds (members and consumptions). Nothing when the file holds no member,
// cannot be read, or the notice was given for this server before.
std::optional<QString> due(const QString &address);

// Remembers that the notice was given for the server at `address`.
void given(const QString &address);

} // namespace LocalDataNotice
