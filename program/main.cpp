#include "login/frmlogin.h"
#include "shared/appsetup.h"
#include "shared/windowregistry.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    AppSetup::initialise(app);
    WindowRegistry::open<frmLogin>();
    return app.exec();
}
