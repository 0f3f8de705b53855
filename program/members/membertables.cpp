#include "shared/data/sessions/database.h"
#include "tables.h"

namespace {

TableDef lookupList(const char *table)
{
    return {QString::fromUtf8(table), {col("id", ColumnKind::AutoKey), col(table)}};
}

bool shipCardKinds(const Db::Connection &db)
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
            col("HY_ID", ColumnKind::AutoKey),
            col("HY_NO"),
            col("HY_XM"),
            col("HY_XB"),
            col("HY_DH"),
            col("HY_Mobil"),
            col("HY_LB"),
            col("HY_KLX"),
            col("HY_YHFS"),
            col("HY_BKRQ", ColumnKind::Date),
            col("HY_DQRQ", ColumnKind::Date),
            col("HY_KZT", ColumnKind::Text, QStringLiteral("可用")),
            col("HY_DQTX", ColumnKind::Text, QStringLiteral("0")),
            col("HY_SJ", ColumnKind::Text, QStringLiteral("0")),
            col("HY_BZ"),
            col("HY_YE", ColumnKind::Money, 0),
            col("HY_JF", ColumnKind::Real, 0),
            col("HY_ZJE", ColumnKind::Money, 0),
            col("HY_CS", ColumnKind::Real, 0),
            col("HY_SR", ColumnKind::Date),
            col("HY_ZY"),
            col("HY_email"),
            col("HY_YB"),
            col("HY_ZJ"),
            col("HY_ZJH"),
            col("HY_DZ"),
            col("HY_TJR"),
            col("HY_GK", ColumnKind::Text, QStringLiteral("0")),
            col("HY_CZZ"),
            col("HY_CJSJ", ColumnKind::Date),
            col("HY_pic", ColumnKind::Text, QString()),
            col("HY_Attfile", ColumnKind::Text, QString()),
            // Named by queries of other windows; nothing fills them, so those
            // queries find empty values rather than fail.
            col("id", ColumnKind::Integer),
            col("company_name"),
            col("KH_CZZ"),
            col("KH_id", ColumnKind::Integer),
            col("KH_MC"),
            col("KH_GK"),
            col("Connect_name"),
        },
        {
            index("company_HY_CZZ", {"HY_CZZ"}),
            // One's own members alone, read along it in the list's order.
            nameKeyIndex("company_CZZ_name", {"HY_CZZ", "HY_ID"}),
            index("company_HY_GK", {"HY_GK"}),
            index("company_HY_LB", {"HY_LB"}),
            index("company_HY_NO", {"HY_NO"}),
            index("company_balance", {"HY_KZT", "HY_KLX", "HY_YE"}),
            index("company_expiry", {"HY_KZT", "HY_DQRQ"}),
            // The quick search on the expiry day, for every operator and for one.
            index("company_HY_DQRQ", {"HY_DQRQ"}),
            index("company_CZZ_DQRQ", {"HY_CZZ", "HY_DQRQ"}),
            // The member list sorted by the column a header names, one index
            // each in the order the list reads: texts by the fold rule,
            // numbers and dates as stored.
            foldedIndex("company_HY_NO_folded", {"HY_NO", "HY_ID"}),
            foldedIndex("company_HY_XM_folded", {"HY_XM", "HY_ID"}),
            foldedIndex("company_HY_XB_folded", {"HY_XB", "HY_ID"}),
            foldedIndex("company_HY_DH_folded", {"HY_DH", "HY_ID"}),
            foldedIndex("company_HY_Mobil_folded", {"HY_Mobil", "HY_ID"}),
            foldedIndex("company_HY_KLX_folded", {"HY_KLX", "HY_ID"}),
            foldedIndex("company_HY_LB_folded", {"HY_LB", "HY_ID"}),
            foldedIndex("company_HY_KZT_folded", {"HY_KZT", "HY_ID"}),
            foldedIndex("company_HY_DZ_folded", {"HY_DZ", "HY_ID"}),
            foldedIndex("company_HY_ZJ_folded", {"HY_ZJ", "HY_ID"}),
            foldedIndex("company_HY_ZJH_folded", {"HY_ZJH", "HY_ID"}),
            foldedIndex("company_HY_BZ_folded", {"HY_BZ", "HY_ID"}),
            foldedIndex("company_HY_email_folded", {"HY_email", "HY_ID"}),
            foldedIndex("company_HY_YB_folded", {"HY_YB", "HY_ID"}),
            foldedIndex("company_HY_TJR_folded", {"HY_TJR", "HY_ID"}),
            foldedIndex("company_HY_CZZ_folded", {"HY_CZZ", "HY_ID"}),
            descendingIndex("company_HY_YE_desc", {"HY_YE", "HY_ID"}),
            descendingIndex("company_HY_JF_desc", {"HY_JF", "HY_ID"}),
            descendingIndex("company_HY_ZJE_desc", {"HY_ZJE", "HY_ID"}),
            descendingIndex("company_HY_CS_desc", {"HY_CS", "HY_ID"}),
            descendingIndex("company_HY_DQRQ_desc", {"HY_DQRQ", "HY_ID"}),
            // A search for a text names hold finds its members through it,
            // rather than by folding every member's name.
            substringIndex("company_HY_XM_substrings", "HY_XM", "HY_ID"),
        },
    };

    TableDef clientType{QStringLiteral("client_type"),
                        {
                            col("id", ColumnKind::AutoKey),
                            col("client_type"),
                            col("zkrate", ColumnKind::Real, 100),
                            col("jfxx", ColumnKind::Real, 0),
                            col("jfsx", ColumnKind::Real, 0),
                            col("py_code"),
                        },
                        {index("client_type_name", {"client_type"}), uniqueNameIndex("client_type_name_key", "client_type")}};

    TableDef industry = lookupList("industry");
    industry.shipRows = shipCardKinds;

    // One entry per name, by the rule names are compared by.
    TableDef consumptionModes = lookupList("clientsource");
    consumptionModes.indexes << uniqueNameIndex("clientsource_name_key", "clientsource");
    TableDef interactionTypes = lookupList("regarding");
    interactionTypes.indexes << uniqueNameIndex("regarding_name_key", "regarding");
    TableDef feedbackTypes = lookupList("servertype");
    feedbackTypes.indexes << uniqueNameIndex("servertype_name_key", "servertype");

    return {company, clientType, industry, consumptionModes, interactionTypes, feedbackTypes};
}
