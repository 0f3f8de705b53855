#include "frmcustadd.h"

#include "openers.h"
#include "shared/ui/windowregistry.h"

QList<Opener> SubsystemOpeners::members()
{
    return {{QStringLiteral("mnuAddCust"), [] { WindowRegistry::open<frmCustAdd>(); }}};
}
