#include "shared/data/sessions/sqlitefunctions.h"

#include "shared/data/names/textfold.h"

#include <QByteArray>

// Built into the program, or into the loadable extension (textfoldextension.cpp),
// where SQLite's functions come through the table the shell hands over.
#ifdef CLHY_SQLITE_EXTENSION
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT3
#else
#include <sqlite3.h>
#endif

namespace SqliteFunctions {
namespace {

void foldText(sqlite3_context *context, int, sqlite3_value **args)
{
    if (sqlite3_value_type(args[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(args[0]));
    const int size = sqlite3_value_bytes(args[0]);
    if (!text) {
        sqlite3_result_error_nomem(context);
        return;
    }
    // Most stored texts are plain ASCII, whose key is the text in small
    // letters: answered without the rule's tables.
    bool plain = true;
    bool capitals = false;
    for (int i = 0; i < size && plain; ++i) {
        plain = static_cast<unsigned char>(text[i]) < 0x80;
        capitals = capitals || (text[i] >= 'A' && text[i] <= 'Z');
    }
    if (plain && !capitals && sqlite3_value_type(args[0]) == SQLITE_TEXT) {
        sqlite3_result_value(context, args[0]);
        return;
    }
    if (plain) {
        QByteArray lowered(text, size);
        for (char &c : lowered) {
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        }
        sqlite3_result_text64(context, lowered.constData(), sqlite3_uint64(lowered.size()), SQLITE_TRANSIENT,
                              SQLITE_UTF8);
        return;
    }
    std::string folded;
    if (!TextFold::keyUtf8(std::string_view(text, size_t(size)), folded)) {
        sqlite3_result_text64(context, text, sqlite3_uint64(size), SQLITE_TRANSIENT, SQLITE_UTF8);
        return;
    }
    sqlite3_result_text64(context, folded.data(), sqlite3_uint64(folded.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
}

} // namespace

bool install(sqlite3 *db)
{
    // Deterministic and harmless: SQLite may use it anywhere a built-in fits.
    return sqlite3_create_function_v2(db, textFold, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                      &foldText, nullptr, nullptr, nullptr)
           == SQLITE_OK;
}

} // namespace SqliteFunctions
