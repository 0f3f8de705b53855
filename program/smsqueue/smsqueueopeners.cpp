#include "smscz.h"
#include "smseditpas.h"
#include "smssend.h"
#include "smsset.h"

#include "openers.h"
#include "shared/ui/windowregistry.h"

// The windows of this subsystem that other windows and the menus open.
QList<Opener> SubsystemOpeners::smsQueue()
{
    return {
        {QStringLiteral("mnusendsms"), [] { WindowRegistry::open<SMSsend>(); }},
        {QStringLiteral("mnusmsCZ"), [] { WindowRegistry::open<SMSCZ>(); }},
        {QStringLiteral("mnuggwg"), [] { WindowRegistry::open<SMSeditpas>(); }},
        {QStringLiteral("mnusmsset"), [] { WindowRegistry::open<SMSSet>(); }},
    };
}
