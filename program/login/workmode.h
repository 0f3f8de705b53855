#pragma once

#include "shared/data/sessions/connection.h"

#include <QString>

// This machine's work mode and the server's shared folder, kept in the
// settings row of the local database and read by the login at the next start.
namespace WorkMode {

// The stored modes.
inline const char *workstation = "1";
inline const char *server = "2";
inline const char *standAlone = "3";

enum class Status {
    Saved,
    EmptyShare, // a workstation needs its server's folder
    BadAddress, // a server address that is malformed or holds a password
    Failed,
};

struct SaveOutcome
{
    Status status = Status::Saved;
    QString reason;
};

// Writes the mode ("1", "2", "3"; anything else writes nothing) and, for a
// workstation, the typed share folder or server address trimmed. The other modes keep the
// stored folder.
SaveOutcome save(Db::Connection local, const QString &mode, const QString &typedShare);

// Why a server address was not saved.
QString badAddressMessage();

// The lines the dialog adds under its instructions while the typed share is a
// server address (every counter, the server's own machine too, is a
// workstation of a server); empty for anything else.
QString serverNote(const QString &typedShare);

// Whether the server's database lies in the typed share folder, looked for
// as the login would open it; for a server address, whether the server
// takes this machine's login to that database.
bool shareReachable(const QString &typedShare);

} // namespace WorkMode
