#include "programstart.h"

#include "mainschema.h"
#include "openers.h"

#include "shared/ui/appsetup.h"

namespace ProgramStart {

// The start steps run in this order: application setup, then the main tables, then the window
// openers.
void setUp(QApplication &app)
{
    AppSetup::initialise(app);
    MainSchema::install();
    ProgramOpeners::install();
}

} // namespace ProgramStart
