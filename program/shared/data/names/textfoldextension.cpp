// The program's SQL functions as a loadable SQLite extension, for the sqlite3
// shell: the shop file's folded indexes and the unique operator name call
// textfold(), so the shell checks, dumps, recovers or edits the file only
// with it loaded (".load <program folder>/textfold"). Built from the same
// sources as the program's own functions: one fold rule serves both. It
// brings the table of raw pages that ".recover" reads as well, where the
// shell's SQLite lacks it.

#include "shared/data/schema/rawpagestable.h"
#include "shared/data/sessions/sqlitefunctions.h"

#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

#include <utility>

// SQLite finds the entry point by the file's name, textfold.so.
extern "C" __attribute__((visibility("default"))) int sqlite3_textfold_init(sqlite3 *db, char **error,
                                                                            const sqlite3_api_routines *api)
{
    SQLITE_EXTENSION_INIT2(api);
    if (!SqliteFunctions::install(db) || !RawPagesTable::installWhereMissing(db)) {
        *error = sqlite3_mprintf("textfold: %s", sqlite3_errmsg(db));
        return SQLITE_ERROR;
    }
    // Every connection the shell opens after the first gets them too: the
    // file ".recover" writes its salvage through, and those of ".open".
    // The library then stays loaded, as SQLite calls it for each.
    static bool everyConnection = false;
    if (std::exchange(everyConnection, true))
        return SQLITE_OK;
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&sqlite3_textfold_init));
    return SQLITE_OK_LOAD_PERMANENTLY;
}
