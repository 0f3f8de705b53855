#pragma once

#include "shared/data/sessions/connection.h"

#include <QDateTime>
#include <QString>
#include <optional>

// A counter whose clock is not the server's is told so at each login: the
// server's clock dates the consumption numbers of every counter, and this
// counter's clock what it records itself.
namespace ClockNotice {

// How far this counter's clock may be from the server's unsaid.
constexpr qint64 allowedSeconds = 5 * 60;

// The text for a counter whose clock reads `counterNow` while the server's
// reads `serverNow`, `aheadSeconds` ahead of it (behind: negative); nothing
// within allowedSeconds.
std::optional<QString> text(qint64 aheadSeconds, const QDateTime &counterNow, const QDateTime &serverNow);

// The notice due at a login on `db`: on a server whose clock is more than
// allowedSeconds from this counter's (Clock); nothing on a file, or when the
// server's clock cannot be read.
std::optional<QString> due(const Db::Connection &db);

} // namespace ClockNotice
