#pragma once

#include "callbox.h"

#include <QString>
#include <memory>

// The call box this machine detects calls with, chosen in the per-machine
// settings (group "Settings", key "CallBox"):
//   none       (the default) no call box: calls are not detected through one
//   simulated  the simulated box: two lines that act only when driven from
//              its control panel "模拟来电", for trying caller ID without
//              hardware; never the default, as its calls would go into a
//              shop's real call log
//
// A caller-ID modem is chosen apart from the box, and both may run at once:
//   Modem             the modem's serial device ("/dev/ttyACM0"); empty or
//                     missing (the default): no modem
//   ModemRingSilence  milliseconds without a ring after which an unanswered
//                     call counts as ended (default 8000)
namespace CallDevice {

QString settingKey(); // "Settings/CallBox"

enum class Kind { Simulated, None, Unknown };

// The configured kind and the value as stored.
Kind configured(QString *stored = nullptr);

// The box of that kind; null for none (or an unknown value).
std::unique_ptr<CallBox> create(Kind kind);

QString modemSettingKey();       // "Settings/Modem"
QString ringSilenceSettingKey(); // "Settings/ModemRingSilence"

// The modem's device, or empty for none.
QString configuredModem();
// The ring silence; the default for a value that is no positive number.
int ringSilence();

} // namespace CallDevice
