#include "shared/database.h"
#include "shared/tables.h"

namespace {

ColumnDef text(const char *name, const QVariant &defaultValue = {})
{
    return {QLatin1String(name), ColumnKind::Text, defaultValue};
}

TableDef lookupList(const char *table)
{
    const QString name = QLatin1String(table);
    return {name, {{QStringLiteral("id"), ColumnKind::AutoKey}, {name, ColumnKind::Text}}};
}

bool shipCardKinds(QSqlDatabase &db)
{
    // The first row is the card kind new members and recharges start with.
    for (const char *kind : {"储值卡", "计次卡"}) {
        if (!Db::run(db, {QStringLiteral("insert into industry (industry) values (?)"), {QString::fromUtf8(kind)}}))
            return false;
    }
    return true;
}

} // namespace

// Members and the lookup lists their dialogs offer.
QList<TableDef> Tables::members()
{
    const TableDef company{
        QStringLiteral("company"),
        {
            {QStringLiteral("HY_ID"), ColumnKind::AutoKey},
            text("HY_NO"),
            text("HY_XM"),
            text("HY_XB"),
            text("HY_DH"),
            text("HY_Mobil"),
            text("HY_LB"),
            text("HY_KLX"),
            text("HY_YHFS"),
            {QStringLiteral("HY_BKRQ"), ColumnKind::Date},
            {QStringLiteral("HY_DQRQ"), ColumnKind::Date},
            text("HY_KZT", QStringLiteral("可用")),
            text("HY_DQTX", QStringLiteral("0")),
            text("HY_SJ", QStringLiteral("0")),
            text("HY_BZ"),
            {QStringLiteral("HY_YE"), ColumnKind::Money, 0},
            {QStringLiteral("HY_JF"), ColumnKind::Real, 0},
            {QStringLiteral("HY_ZJE"), ColumnKind::Money, 0},
            {QStringLiteral("HY_CS"), ColumnKind::Real, 0},
            {QStringLiteral("HY_SR"), ColumnKind::Date},
            text("HY_ZY"),
            text("HY_email"),
            text("HY_YB"),
            text("HY_ZJ"),
            text("HY_ZJH"),
            text("HY_DZ"),
            text("HY_TJR"),
            text("HY_GK", QStringLiteral("0")),
            text("HY_CZZ"),
            {QStringLiteral("HY_CJSJ"), ColumnKind::Date},
            text("HY_pic", QString()),
            text("HY_Attfile", QString()),
            // Named by queries of other windows; nothing fills them, so those
            // queries find empty values rather than fail.
            {QStringLiteral("id"), ColumnKind::Integer},
            text("company_name"),
            text("KH_CZZ"),
            {QStringLiteral("KH_id"), ColumnKind::Integer},
            text("KH_MC"),
            text("KH_GK"),
            text("Connect_name"),
        },
        {
            {QStringLiteral("company_HY_CZZ"), {QStringLiteral("HY_CZZ")}},
            {QStringLiteral("company_HY_GK"), {QStringLiteral("HY_GK")}},
            {QStringLiteral("company_HY_LB"), {QStringLiteral("HY_LB")}},
            {QStringLiteral("company_HY_NO"), {QStringLiteral("HY_NO")}},
            {QStringLiteral("company_balance"), {QStringLiteral("HY_KZT"), QStringLiteral("HY_KLX"), QStringLiteral("HY_YE")}},
            {QStringLiteral("company_expiry"), {QStringLiteral("HY_KZT"), QStringLiteral("HY_DQRQ")}},
        },
    };

    TableDef clientType{QStringLiteral("client_type"),
                        {
                            {QStringLiteral("id"), ColumnKind::AutoKey},
                            text("client_type"),
                            {QStringLiteral("zkrate"), ColumnKind::Real, 100},
                            {QStringLiteral("jfxx"), ColumnKind::Real, 0},
                            {QStringLiteral("jfsx"), ColumnKind::Real, 0},
                            text("py_code"),
                        },
                        {{QStringLiteral("client_type_name"), {QStringLiteral("client_type")}}}};

    TableDef industry = lookupList("industry");
    industry.shipRows = shipCardKinds;

    return {company, clientType, industry, lookupList("clientsource"), lookupList("regarding"), lookupList("servertype")};
}
