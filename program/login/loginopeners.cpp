/*
 * Lists the login subsystem's menu and window commands, each paired with a lambda that opens its
 * window through WindowRegistry. The first three are marked Command and need Rights::settings; the
 * last two take Opener's defaults.
 */
#include "changepwd.h"
#include "companyset.h"
#include "frmnetset.h"
#include "frmusermanage.h"
#include "inpordat.h"

#include "openers.h"
#include "shared/data/state/rights.h"
#include "shared/ui/windowregistry.h"

// The windows of this subsystem that other windows and the menus open.
QList<Opener> SubsystemOpeners::login()
{
    return {
        {QStringLiteral("mnuWorkmodel"), [] { WindowRegistry::open<frmNetSet>(); }, Opener::When::Command, Rights::settings},
        {QStringLiteral("mnuPrint"), [] { WindowRegistry::open<CompanySet>(); }, Opener::When::Command, Rights::settings},
        {QStringLiteral("frmuser"), [] { WindowRegistry::open<frmUserManage>(); }, Opener::When::Command, Rights::settings},
        {QStringLiteral("mnuddfasdfa"), [] { WindowRegistry::open<changePwd>(); }},
        {QStringLiteral("mnuinpordata"), [] { WindowRegistry::open<inpordat>(); }},
    };
}
