#include "openers.h"

namespace ProgramOpeners {

QList<Opener> all()
{
    QList<Opener> openers;
    openers += SubsystemOpeners::mainWindow();
    openers += SubsystemOpeners::members();
    openers += SubsystemOpeners::callerId();
    return openers;
}

void install()
{
    Openers::install(all());
}

} // namespace ProgramOpeners
