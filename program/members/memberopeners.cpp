#include "frmcustadd.h"
#include "lookupeditors.h"

#include "openers.h"
#include "shared/ui/windowregistry.h"

QList<Opener> SubsystemOpeners::members()
{
    return {{QStringLiteral("mnuAddCust"), [] { WindowRegistry::open<frmCustAdd>(); }},
            {QStringLiteral("mnuFileOpen"), [] { WindowRegistry::open<setclient_type>(); }},
            {QStringLiteral("mnuKalx"), [] { WindowRegistry::open<setclientsource>(); }},
            {QStringLiteral("mnuactiontyp"), [] { WindowRegistry::open<setregarding>(); }},
            {QStringLiteral("mnuservicetype"), [] { WindowRegistry::open<SetServiceType>(); }}};
}
