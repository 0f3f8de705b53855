#include "mainschema.h"

#include "tables.h"

#include "shared/data/drivesettings.h"

namespace MainSchema {

QList<TableDef> tables()
{
    QList<TableDef> all;
    all += DriveInfo::tables();
    all += Tables::login();
    all += Tables::members();
    all += Tables::mainWindow();
    all += Tables::sales();
    all += Tables::memberCare();
    all += Tables::callerId();
    all += Tables::stock();
    return all;
}

void install()
{
    Schema::installMainTables(tables());
}

} // namespace MainSchema
