#pragma once

#include "boundsql.h"
#include "recordkind.h"

#include <QPointer>
#include <QString>
#include <QWidget>

// The id of a record that an opener hands to a detail dialog, with the kind of
// record it names, so that a dialog expecting a member never takes a sale's id.
struct RecordHandoff
{
    RecordKind kind = RecordKind::None;
    qint32 id = 0;

    // The id when it names a record of `expected`, else 0 (which names no record).
    qint32 idOf(RecordKind expected) const { return kind == expected ? id : 0; }
};

// The login state and the handoff values: one of each for the whole run.
// They start empty and are set by the login and by the windows that hand work on.
struct AppState
{
    // Path of the database file in use (local, or the server's on a workstation).
    QString ConnectionString;
    QString OperatorName;
    QString UserRights;
    QString RecordFolder;

    RecordHandoff CurrentRecordId;
    QPointer<QWidget> ProductPickTarget;
    BoundSql LastMemberQuery;
};

AppState &appState();
// Back to the empty state; for tests, which run several logins in one process.
void resetAppState();
