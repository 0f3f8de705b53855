#pragma once

#include "shared/ui/openers.h"

// What opens the windows of each subsystem; each list is defined in that
// subsystem's folder and collected by ProgramOpeners.
namespace SubsystemOpeners {
QList<Opener> login();
QList<Opener> members();
QList<Opener> mainWindow();
QList<Opener> sales();
QList<Opener> memberCare();
QList<Opener> callerId();
QList<Opener> smsQueue();
QList<Opener> stock();
QList<Opener> reports();
} // namespace SubsystemOpeners

namespace ProgramOpeners {
QList<Opener> all();
// Installs every subsystem's openers; done once at start.
void install();
} // namespace ProgramOpeners
