#pragma once

struct sqlite3;

// The program's own SQL functions on its SQLite sessions:
//   textfold(x)  the text of x as TextFold::key() reads it; null stays null.
// The server reaches the same answers with its own functions (Dialect).
namespace SqliteFunctions {

inline constexpr const char *textFold = "textfold";

// Adds them to a session just opened; false when SQLite refuses.
bool install(sqlite3 *db);

} // namespace SqliteFunctions
