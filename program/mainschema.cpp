#include "mainschema.h"

#include "tables.h"

#include "shared/data/schema/drivesettings.h"

namespace MainSchema {

namespace {

// The shop's core: its settings row, its operators, its members with their
// recharges, and its consumptions with their lines. Every database the
// program ever made holds them from its first start, and they hold what
// the shop cannot do without; a file that lacks one is a half-copied file
// or another program's that shares a name, never the shop's. The other
// tables (lookup lists, member care, calls, stock) are made where missing,
// as when a later version of the program adds one.
const QStringList core = {QStringLiteral("DriveInfo"), QStringLiteral("sys_user"), QStringLiteral("company"),
                          QStringLiteral("charge"),    QStringLiteral("sales"),    QStringLiteral("SalesMX")};

} // namespace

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
    for (TableDef &t : all)
        t.core = core.contains(t.name);
    return all;
}

void install()
{
    Schema::installMainTables(tables());
}

} // namespace MainSchema
