#include "tables.h"

// Suppliers, purchase orders and their lines.
QList<TableDef> Tables::stock()
{
    using K = ColumnKind;
    return {
        // A supplier with its running purchase totals, which every saved
        // order raises; orders find their supplier by name, one supplier a
        // name.
        {QStringLiteral("GYS"),
         {col("GYS_ID", K::AutoKey), col("GYS_BH", K::Text), col("GYS_MC", K::Text), col("GYS_DH", K::Text),
          col("GYS_CZ", K::Text), col("GYS_FKFS", K::Text), col("GYS_QT", K::Integer, 0), col("GYS_WFJE", K::Money, 0),
          col("GYS_ZJE", K::Money, 0), col("GYS_ZSL", K::Real, 0), col("GYS_DZ", K::Text), col("GYS_BZ", K::Text)},
         {index("GYS_name", {"GYS_MC"}), uniqueNameIndex("GYS_name_key", "GYS_MC")}},
        // An order's header; its lines carry the same indexflag.
        {QStringLiteral("Jhd"),
         {col("id", K::AutoKey), col("JHD_NO", K::Text), col("GYS_MC", K::Text), col("JHD_DATE", K::Date),
          col("JHD_JE", K::Money), col("JHD_SKJE", K::Money), col("indexflag", K::Text), col("JHD_BZ", K::Text)},
         {index("Jhd_indexflag", {"indexflag"}), index("Jhd_NO", {"JHD_NO"})}},
        // An order's lines. GYS_ID holds the supplier's name, as the header's
        // GYS_MC does. A value a line's box held that its column does not
        // take stays empty.
        {QStringLiteral("JhMX"),
         {col("id", K::AutoKey), col("productname", K::Text), col("GYS_ID", K::Text), col("price", K::Money),
          col("num", K::Real), col("unitprice", K::Money), col("JH_DATE", K::Date), col("indexflag", K::Text),
          col("Hpnum", K::Real, 0)},
         {index("JhMX_date", {"JH_DATE"}), index("JhMX_indexflag", {"indexflag"})}},
    };
}
