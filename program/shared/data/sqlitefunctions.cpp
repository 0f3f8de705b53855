#include "sqlitefunctions.h"

#include "textfold.h"

#include <QByteArray>
#include <QString>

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
    // Most stored texts are plain ASCII, or hold nothing the rule changes or
    // drops (Chinese names): they are answered without making a new text.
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
    const QString decoded = QString::fromUtf8(text, size);
    bool changes = false;
    for (qsizetype i = 0; i < decoded.size() && !changes; ++i) {
        char32_t c = decoded.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < decoded.size() && decoded.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(decoded.at(i), decoded.at(i + 1));
            ++i;
        }
        changes = TextFold::folded(c) != c || TextFold::isDropped(c);
    }
    if (!changes) {
        sqlite3_result_text64(context, text, sqlite3_uint64(size), SQLITE_TRANSIENT, SQLITE_UTF8);
        return;
    }
    const QByteArray folded = TextFold::key(decoded).toUtf8();
    sqlite3_result_text64(context, folded.constData(), sqlite3_uint64(folded.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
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
