#pragma once

#include "gatewaylibrary.h"

#include <QString>

class QWidget;

// What the three gateway-account windows share around a gateway call.
namespace GatewayPrompt {

// Says why the library could not be called (critical box, the window's title).
void unavailable(QWidget *window, const GatewayLibrary::Call &call, const QString &title);

// Says that no gateway has been set up yet, when `url` is empty; true when one is.
bool hasAddress(QWidget *window, const QString &url, const QString &title);

// Hands the address to the library before a gateway call; false, after
// saying why, when the library cannot be called.
bool pointAt(QWidget *window, const QString &url, const QString &title);

} // namespace GatewayPrompt
