#pragma once

#include "carecheck.h"
#include "carerows.h"

#include "shared/data/saves/formvalues.h"
#include "shared/data/saves/result.h"
#include "shared/data/schema/schema.h"

#include <QDateTime>
#include <QSqlRecord>
#include <optional>

// An interaction with a member (table KH_ACT) as its two dialogs check and
// write it. The values are keyed by the dialogs' control names: KH_ID (the
// member's HY_ID), Action_Connect, ActionType, BeginTime, EndTime,
// action_Class, Tixin ("1" when a follow-up is wanted), alerttime, field1 to
// field4, Action_Discription and GK ("1" public).
namespace InteractionRecord {

const TableDef &table();
// The list boxes its dialogs pick from, found again by their keys as the
// record is written (CareRows).
const QList<PickedColumn> &pickedColumns();

// The add dialog's checks: a member, and a follow-up time that reads as a
// date, a time or both when a follow-up is wanted.
CareCheck checkAdd(const FormValues &values, const QDate &today);
// The detail dialog's: the right e_acti first, then the same.
CareCheck checkEdit(const FormValues &values, const QString &userRights, const QDate &today);

// Appends the interaction, owned by `operatorName`, when its member is
// there (NoMember otherwise); the result carries its id.
CareRows::Inserted insert(Db::Connection db, const FormValues &values, const QString &operatorName, const QDate &today,
                          const Picks &picks = {});
// Rewrites interaction `id`; field4 and the owner keep their stored values.
// A follow-up switched off empties its time.
Result update(Db::Connection db, qint64 id, const FormValues &values, const QDate &today, const Picks &picks = {});

// The stored interaction, or nothing when it is gone or could not be read
// (see CareRows::byId).
std::optional<QSqlRecord> load(Db::Connection db, qint64 id, QString *error = nullptr);

} // namespace InteractionRecord
