#pragma once

#include "carecheck.h"
#include "carerows.h"

#include "shared/data/saves/formvalues.h"
#include "shared/data/saves/result.h"
#include "shared/data/schema/schema.h"

#include <QDate>
#include <QSqlRecord>
#include <QStringList>
#include <optional>

// A member's feedback (table service) as its two dialogs check and write it.
// The values are keyed by the dialogs' control names: service_Begintime,
// CustName (the member number as shown), KH_ID (the member's HY_ID),
// service_connect, service_type, service_end ("1" when finished),
// service_endtime, service_product, GK ("1" public), field1 to field4 and
// description.
namespace FeedbackRecord {

const TableDef &table();
// The list boxes its dialogs pick from, found again by their keys as the
// record is written (CareRows).
const QList<PickedColumn> &pickedColumns();

// The add dialog's checks, in order: a type, a member, then the two dates,
// each blank or a date, a time or both.
CareCheck checkAdd(const FormValues &values, const QDate &today);
// The detail dialog's: the right e_serv, a member number, a member name,
// then the two dates.
CareCheck checkEdit(const FormValues &values, const QString &userRights, const QDate &today);

// Appends the feedback, owned by `operatorName`, when its member is there
// (NoMember otherwise); blank dates store none.
CareRows::Inserted insert(Db::Connection db, const FormValues &values, const QString &operatorName, const QDate &today,
                          const Picks &picks = {});
// Rewrites feedback `id`; blank dates, field4 and the owner keep their
// stored values.
Result update(Db::Connection db, qint64 id, const FormValues &values, const QDate &today, const Picks &picks = {});

// The stored feedback, or nothing when it is gone or could not be read (see
// CareRows::byId).
std::optional<QSqlRecord> load(Db::Connection db, qint64 id, QString *error = nullptr);

// The products, for the related-product list, in stored order, each with
// its key; none when they cannot be read (`error` then says why).
QList<HeldNames::Picked> products(Db::Connection db, QString *error = nullptr);

// The stored state of a finished feedback, and of an open one.
QString finished();
QString open();

} // namespace FeedbackRecord

// The id of the first member whose company_name is `name`; nothing when no
// member has that name or the members cannot be read.
std::optional<qint32> GetCompanyId(Db::Connection db, const QString &name);
