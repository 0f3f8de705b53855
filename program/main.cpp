/*
 * Starts the program: the system locale before QApplication exists, then setup, the login window,
 * and the event loop's exit code passed through ProgramEnd.
 */
#include "login/frmlogin.h"
#include "programend.h"
#include "programstart.h"
#include "shared/ui/appsetup.h"
#include "shared/ui/windowregistry.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    AppSetup::chooseSystemLocale();
    QApplication app(argc, argv);
    ProgramStart::setUp(app);
    WindowRegistry::open<frmLogin>();
    return ProgramEnd::leave(app.exec());
}
