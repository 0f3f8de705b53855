#pragma once

#include <QByteArray>
#include <QString>

// Texts the gateway library hands back. Its account, receipt and status texts
// are UTF-8, but received messages come one byte per character (the low
// eight bits of each character's code), which need not be valid UTF-8.
namespace GatewayText {

// Valid UTF-8 is read as UTF-8, which also restores text the gateway sent as
// UTF-8 bytes; anything else is read one character per byte (Latin-1), which
// is what those bytes stand for and loses none of them.
QString decode(const QByteArray &bytes);

} // namespace GatewayText
