#pragma once

#include "callbox.h"

#include <QString>
#include <memory>

// The call box this machine detects calls with, chosen in the per-machine
// settings (group "Settings", key "CallBox"):
//   simulated  (the default) the simulated box: two lines that act only when
//              driven from its control panel "模拟来电"
//   none       no call box: calls are not detected through one
namespace CallDevice {

QString settingKey(); // "Settings/CallBox"

enum class Kind { Simulated, None, Unknown };

// The configured kind and the value as stored.
Kind configured(QString *stored = nullptr);

// The box of that kind; null for none (or an unknown value).
std::unique_ptr<CallBox> create(Kind kind);

} // namespace CallDevice
