/*
 * Gathers every subsystem's openers into one list, in the order of the += lines, and installs that
 * list once.
 */
#include "openers.h"

namespace ProgramOpeners {

QList<Opener> all()
{
    QList<Opener> openers;
    openers += SubsystemOpeners::login();
    openers += SubsystemOpeners::members();
    openers += SubsystemOpeners::mainWindow();
    openers += SubsystemOpeners::sales();
    openers += SubsystemOpeners::memberCare();
    openers += SubsystemOpeners::callerId();
    openers += SubsystemOpeners::smsQueue();
    openers += SubsystemOpeners::stock();
    openers += SubsystemOpeners::reports();
    return openers;
}

void install()
{
    Openers::install(all());
}

} // namespace ProgramOpeners
