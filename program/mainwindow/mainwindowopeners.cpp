#include "frmabout.h"
#include "frmmain.h"
#include "frmrestore.h"

#include "openers.h"
#include "shared/ui/unsuresave.h"
#include "shared/ui/windowregistry.h"

#include <QCursor>

QList<Opener> SubsystemOpeners::mainWindow()
{
    return {
        {{}, [] { WindowRegistry::open<frmMain>(); }, Opener::When::AfterLogin},
        // What became of the saves whose window was closed in doubt last time.
        {{}, [] { UnsureSave::followUp(); }, Opener::When::AfterLogin},
        {QStringLiteral("mnuHelpContents"), [] { WindowRegistry::open<frmAbout>(); }},
        {QStringLiteral("mnudatares"), [] { WindowRegistry::open<frmRestore>(); }},
        // The member detail window's history lists pop up the main window's "新建".
        {QStringLiteral("mnunew"),
         [] {
             if (frmMain *main = WindowRegistry::find<frmMain>())
                 main->popUpNewMenu(QCursor::pos());
         }},
    };
}
