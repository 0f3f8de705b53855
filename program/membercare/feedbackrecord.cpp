/*
 * Checks and writes a member's feedback in table service from the values of its two dialogs, keyed
 * by control name. checkAdd and checkEdit each end in the shared date check, with their own
 * wording for a bad end time. insert and update both build their row through columns(), whose rows
 * differ only in field4, and hand it to CareRows with the two picked list columns so that the
 * chosen type and product keys are matched again. GetCompanyId, outside the namespace, looks up a
 * member id by company name.
 */
#include "feedbackrecord.h"

#include "carerows.h"
#include "caretime.h"

#include "members/lookuplists.h"
#include "sales/productcatalogue.h"

#include "shared/data/values/conversions.h"
#include "shared/data/saves/currentoperator.h"
#include "shared/data/sessions/database.h"
#include "shared/data/state/rights.h"
#include "shared/data/saves/rowvalues.h"


namespace FeedbackRecord {
namespace {

// A box counts as ticked only when its value is exactly "1"; a missing key or "0" reads as
// unticked.
bool ticked(const FormValues &values, const char *box)
{
    return values.value(QLatin1String(box)) == QLatin1String("1");
}

// The begin time is checked first, so when both dates are bad only its message shows. A blank box
// passes either check.
CareCheck checkDates(const FormValues &values, const QDate &today, const QString &badEnd)
{
    if (!CareTime::isBlankOrMoment(values.value(QStringLiteral("service_Begintime")), today))
        return CareCheck::stop(QStringLiteral("反馈时间非法"));
    if (!CareTime::isBlankOrMoment(values.value(QStringLiteral("service_endtime")), today))
        return CareCheck::stop(badEnd);
    return CareCheck::pass();
}

enum class Write { Insert, Update };

// The columns both dialogs write. A blank date is left out: nothing on an
// insert, the stored date on an update.
RowValues columns(const FormValues &values, const QDate &today, Write write)
{
    RowValues row(table());
    row.setText(QStringLiteral("companyid"), values.value(QStringLiteral("KH_ID")));
    for (const char *text : {"service_product", "service_type", "service_connect", "description", "field1", "field2",
                             "field3"})
        row.setValue(QLatin1String(text), values.value(QLatin1String(text)));
    // Only an insert writes field4, so an update leaves the stored field4 as it was.
    if (write == Write::Insert)
        row.setValue(QStringLiteral("field4"), values.value(QStringLiteral("field4")));
    // Each date box is read against today by CareTime::write, which also decides what a blank box
    // leaves in the row.
    for (const char *date : {"service_Begintime", "service_endtime"})
        CareTime::write(row, QLatin1String(date), values.value(QLatin1String(date)), today);
    // service_end stores the state text from finished() or open(), not the tick itself; service_gk
    // stores "1" or "0".
    row.setValue(QStringLiteral("service_end"), ticked(values, "service_end") ? finished() : open());
    row.setValue(QStringLiteral("service_gk"), ticked(values, "GK") ? QStringLiteral("1") : QStringLiteral("0"));
    return row;
}

} // namespace

const TableDef &table()
{
    // The pointer from Schema::mainTable is dereferenced as it comes, so this relies on the schema
    // having a service table.
    return *Schema::mainTable(QStringLiteral("service"));
}

const QList<PickedColumn> &pickedColumns()
{
    // Built on the first call and then shared by insert and update; each entry joins a column to
    // the held list its keys come from and a label.
    static const QList<PickedColumn> columns = {
        {QStringLiteral("service_type"), LookupLists::heldList(LookupLists::List::FeedbackTypes), QStringLiteral("反馈类型")},
        {QStringLiteral("service_product"), ProductCatalogue::list(), QStringLiteral("相关产品")}};
    return columns;
}

QString finished()
{
    return QStringLiteral("已完成");
}

QString open()
{
    return QStringLiteral("未完成");
}

CareCheck checkAdd(const FormValues &values, const QDate &today)
{
    // The type is trimmed, so a type of only spaces is refused.
    if (values.value(QStringLiteral("service_type")).trimmed().isEmpty())
        return CareCheck::stop(QStringLiteral("反馈类型不能为空"));
    if (values.value(QStringLiteral("KH_ID")).isEmpty())
        return CareCheck::stop(QStringLiteral("会员没选定"));
    return checkDates(values, today, QStringLiteral("反馈结束时间非法"));
}

CareCheck checkEdit(const FormValues &values, const QString &userRights, const QDate &today)
{
    // The right is checked before any box, so a user without e_serv gets noRight whatever was
    // typed.
    if (!Rights::has(userRights, QStringLiteral("e_serv")))
        return CareCheck::noRight(QStringLiteral("您无权修改服务资料"));
    if (values.value(QStringLiteral("CustName")).trimmed().isEmpty())
        return CareCheck::stop(QStringLiteral("会员编号不能为空"));
    if (values.value(QStringLiteral("service_connect")).trimmed().isEmpty())
        return CareCheck::stop(QStringLiteral("会员姓名不能为空"));
    return checkDates(values, today, QStringLiteral("服务结束时间非法"));
}

CareRows::Inserted insert(Db::Connection db, const FormValues &values, const QString &operatorName, const QDate &today,
                          const Picks &picks)
{
    RowValues row = columns(values, today, Write::Insert);
    // The owner column is set only here; the update row carries no service_CZZ.
    CurrentOperator::setOwner(row, QStringLiteral("service_CZZ"), operatorName);
    return CareRows::insertForMember(db, row, values.value(QStringLiteral("KH_ID")), pickedColumns(), picks);
}

Result update(Db::Connection db, qint64 id, const FormValues &values, const QDate &today, const Picks &picks)
{
    return CareRows::update(db, columns(values, today, Write::Update), id, pickedColumns(), picks);
}

std::optional<QSqlRecord> load(Db::Connection db, qint64 id, QString *error)
{
    return CareRows::byId(db, table().name, id, error);
}

QList<HeldNames::Picked> products(Db::Connection db, QString *error)
{
    // The same ProductCatalogue list that pickedColumns matches product keys against.
    return HeldNames::offered(db, ProductCatalogue::list(), error);
}

} // namespace FeedbackRecord

std::optional<qint32> GetCompanyId(Db::Connection db, const QString &name)
{
    // When several members share the name, order by HY_ID makes the one with the lowest HY_ID win.
    Db::Query q(db);
    // An invalid connection, a failed query and an empty result all give nothing alike.
    if (!db.isValid()
        || !q.exec({QStringLiteral("select id from company where company_name = ? order by HY_ID"), {name}})
        || !q.next())
        return std::nullopt;
    return Convert::textToInt32(q.value(0).toString());
}
