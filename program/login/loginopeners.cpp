#include "openers.h"

// The windows of this subsystem that other windows and the menus open.
QList<Opener> SubsystemOpeners::login()
{
    return {};
}
