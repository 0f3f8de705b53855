/*
 * Declares the three member-care tables with their columns and indexes: KH_ACT for interactions,
 * chance for points exchanges and service for feedback. Each has an automatic id, a companyid that
 * the record code fills with the member's HY_ID, an owner column ending in CZZ and a public flag
 * that defaults to "0".
 */
#include "tables.h"

// Interactions, points exchanges and feedback: the member-care records.
QList<TableDef> Tables::memberCare()
{
    using K = ColumnKind;
    // Defaults apply where a row leaves a column out: alert and public are "0" in KH_ACT,
    // chance_GK and service_gk are "0", and service_end is the same text that
    // FeedbackRecord::open() stores. Chance_No is a text column; PointsExchange stores the points
    // in it as the digits of a number. Each table has an index on companyid, a scope index on
    // owner, public flag and companyid, and indexes on its begin or creation date, alone and after
    // the owner.
    return {
        {QStringLiteral("KH_ACT"),
         {col("id", K::AutoKey), col("companyid", K::Integer), col("Action_Connect", K::Text), col("ActionType", K::Text),
          col("BeginTime", K::DateTime), col("EndTime", K::DateTime), col("action_Class", K::Text),
          col("alert", K::Text, QStringLiteral("0")), col("alerttime", K::DateTime), col("field1", K::Text),
          col("field2", K::Text), col("field3", K::Text), col("field4", K::Text), col("Action_Discription", K::Text),
          col("public", K::Text, QStringLiteral("0")), col("Action_CZZ", K::Text)},
         {index("KH_ACT_companyid", {"companyid"}), nameKeyIndex("KH_ACT_CZZ_alert_name", {"Action_CZZ", "alert", "alerttime"}),
          index("KH_ACT_public", {"public"}), index("KH_ACT_scope", {"Action_CZZ", "public", "companyid"}),
          // The quick search on a day, for every operator and for one.
          index("KH_ACT_BeginTime", {"BeginTime"}), index("KH_ACT_CZZ_BeginTime", {"Action_CZZ", "BeginTime"})}},
        {QStringLiteral("chance"),
         {col("id", K::AutoKey), col("companyid", K::Integer), col("chance_title", K::Text), col("Chance_No", K::Text),
          col("createtime", K::Date), col("description", K::Text), col("chance_GK", K::Text, QStringLiteral("0")),
          col("chance_CZZ", K::Text)},
         {index("chance_companyid", {"companyid"}), index("chance_CZZ", {"chance_CZZ"}), index("chance_GK", {"chance_GK"}),
          index("chance_scope", {"chance_CZZ", "chance_GK", "companyid"}),
          index("chance_createtime", {"createtime"}), index("chance_CZZ_createtime", {"chance_CZZ", "createtime"})}},
        {QStringLiteral("service"),
         {col("id", K::AutoKey), col("companyid", K::Integer), col("service_type", K::Text),
          col("service_product", K::Text), col("service_Begintime", K::DateTime), col("service_connect", K::Text),
          col("service_endtime", K::DateTime), col("service_end", K::Text, QStringLiteral("未完成")),
          col("description", K::Text), col("field1", K::Text), col("field2", K::Text), col("field3", K::Text),
          col("field4", K::Text), col("service_gk", K::Text, QStringLiteral("0")), col("service_CZZ", K::Text)},
         {index("service_companyid", {"companyid"}), index("service_CZZ", {"service_CZZ"}), index("service_gk", {"service_gk"}),
          index("service_scope", {"service_CZZ", "service_gk", "companyid"}),
          index("service_Begintime", {"service_Begintime"}),
          index("service_CZZ_Begintime", {"service_CZZ", "service_Begintime"})}},
    };
}
