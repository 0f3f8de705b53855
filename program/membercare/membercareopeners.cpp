#include "actionadd.h"
#include "actiondetal.h"
#include "addchance.h"
#include "serviceadd.h"
#include "servicedetal.h"
#include "sysalert.h"
#include "systx.h"

#include "openers.h"
#include "shared/data/state/rights.h"
#include "shared/ui/windowregistry.h"

// The windows of this subsystem that other windows and the menus open.
QList<Opener> SubsystemOpeners::memberCare()
{
    const auto newInteraction = [] { WindowRegistry::open<ActionAdd>(); };
    const auto newFeedback = [] { WindowRegistry::open<ServiceAdd>(); };
    return {
        // Menu items and the tree nodes that run them.
        {QStringLiteral("mnujiaowan"), newInteraction},
        {QStringLiteral("mnufankui"), newFeedback},
        // Items of the pop-up menu; the window that popped it up closes the
        // member detail dialog afterwards.
        {QStringLiteral("mnuaction"), newInteraction},
        {QStringLiteral("mnuhyfk"), newFeedback},
        {QStringLiteral("mnuAddSales"), [] { WindowRegistry::open<AddChance>(); }},
        {QStringLiteral("mnuTX"), [] { WindowRegistry::open<systx>(); }, Opener::When::Command, Rights::settings},
        // Windows other windows open; the detail dialogs read CurrentRecordId.
        {QStringLiteral("ActionAdd"), newInteraction},
        {QStringLiteral("ActionDetal"), [] { WindowRegistry::open<ActionDetal>(); }},
        {QStringLiteral("AddChance"), [] { WindowRegistry::open<AddChance>(); }},
        {QStringLiteral("ServiceAdd"), newFeedback},
        {QStringLiteral("ServiceDetal"), [] { WindowRegistry::open<ServiceDetal>(); }},
        {QStringLiteral("systx"), [] { WindowRegistry::open<systx>(); }},
        {QStringLiteral("sysalert"), [] { WindowRegistry::open<sysalert>(); }},
    };
}
