#include "changepwd.h"
#include "companyset.h"
#include "frmnetset.h"
#include "frmusermanage.h"
#include "inpordat.h"

#include "openers.h"
#include "shared/ui/windowregistry.h"

// The windows of this subsystem that other windows and the menus open.
QList<Opener> SubsystemOpeners::login()
{
    return {
        {QStringLiteral("mnuWorkmodel"), [] { WindowRegistry::open<frmNetSet>(); }},
        {QStringLiteral("mnuPrint"), [] { WindowRegistry::open<CompanySet>(); }},
        {QStringLiteral("frmuser"), [] { WindowRegistry::open<frmUserManage>(); }},
        {QStringLiteral("mnuddfasdfa"), [] { WindowRegistry::open<changePwd>(); }},
        {QStringLiteral("mnuinpordata"), [] { WindowRegistry::open<inpordat>(); }},
    };
}
