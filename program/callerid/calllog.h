#pragma once

#include "shared/data/sessions/connection.h"
#include "shared/data/saves/result.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// The call log, table CL_Cidlist: one row a call, with its time, the caller's
// number, the member name logged with it, the operator on duty, a note and the
// recording's file name (relative to the recording folder).
namespace CallLog {

struct Call
{
    qint64 id = 0;
    QDateTime time;
    QString callerId;
    QString userNo;   // member name when the call was logged
    QString cidName;  // operator
    QString note;     // Contant
    QString wavFile;
};

// Appends a call; the result carries its ID. Empty texts are stored empty.
Result append(Db::Connection db, const Call &call);

// A call that came by a modem line: its time and the number as received;
// no member and no operator are logged with it.
struct ModemCall
{
    QDateTime time;
    QString number;
};
// Appends calls of a modem line in one transaction, in their order; `ids`
// gets their IDs. None is kept when one cannot be.
Result AddCallRecords(Db::Connection db, const QList<ModemCall> &calls, QList<qint64> *ids);

// The calls of one day, from its midnight up to the next, newest first.
// None when they cannot be read; `error` then says why ("读取数据失败：…").
QList<Call> dayCalls(Db::Connection db, const QDate &day, QString *error = nullptr);

// One call by its ID.
std::optional<Call> byId(Db::Connection db, qint64 id);

// Names a recording in the newest call of `callerId`; no call of that number
// (or no number) changes nothing and is no failure.
Result nameRecording(Db::Connection db, const QString &callerId, const QString &fileName);

// The note of a call. Fails with Reason::recordGone() when the call is gone.
Result saveNote(Db::Connection db, qint64 id, const QString &note);

// Deletes a call row. Fails with Reason::recordGone() when the call is gone.
Result remove(Db::Connection db, qint64 id);

} // namespace CallLog
