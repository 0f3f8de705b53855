#pragma once

#include "shared/data/aside/listquery.h"
#include "shared/data/state/recordkind.h"

#include <QObject>
#include <QPointer>
#include <QString>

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
    // The key of the operator's row (sys_user.User_id), by which saves read
    // his name as it stands (CurrentOperator); 0 before a login.
    qint64 OperatorId = 0;
    QString UserRights;
    QString RecordFolder;

    RecordHandoff CurrentRecordId;
    // The dialog whose current line a picked product fills.
    QPointer<QObject> ProductPickTarget;
    ListQuery LastMemberQuery;

    // Of the caller-ID windows: the number of the last incoming call handled
    // (digits only, outside-line digit removed), empty until a call came; the
    // cleaned number of the current call; the ID of the call row picked in
    // the call list, for the call detail dialog (0: none).
    QString PhoneID;
    QString TelNo;
    qint32 Openitem = 0;

    // The new-number window while it is open; the new-member dialog looks at
    // whether it is shown.
    QPointer<QObject> NewNumberWindow;
    // The member detail dialog while it is open; the add dialogs take its
    // member when they load.
    QPointer<QObject> MemberDetailWindow;
};

AppState &appState();
// Back to the empty state; for tests, which run several logins in one process.
void resetAppState();
