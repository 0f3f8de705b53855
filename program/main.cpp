#include "login/frmlogin.h"
#include "mainschema.h"
#include "openers.h"
#include "programend.h"
#include "shared/ui/appsetup.h"
#include "shared/ui/windowregistry.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    AppSetup::chooseSystemLocale();
    QApplication app(argc, argv);
    AppSetup::initialise(app);
    MainSchema::install();
    ProgramOpeners::install();
    WindowRegistry::open<frmLogin>();
    return ProgramEnd::leave(app.exec());
}
