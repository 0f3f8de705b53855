#pragma once

#include <QString>
#include <QtGlobal>

// What the program says of a modem line that does not listen for callers.
namespace LineStatus {

// The caller-ID window's note for a line's listen failure (see
// cTAPILine::ListenFailure) on `device`; empty while it listens.
QString notListening(quint32 failure, const QString &device);

// The message when the line does not open at the start (what went wrong),
// and when the modem refuses caller ID (what to check).
QString openFailed(quint32 failure, const QString &device);

} // namespace LineStatus
