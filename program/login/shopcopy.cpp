/*
 * Builds the texts shown while this machine's tables are copied onto a server: the yes/no
 * question, a progress line whose %1 takes the running row count, and a closing report filled from
 * DatabaseCopy::Copied.
 */
#include "shopcopy.h"

namespace ShopCopy {

QString question()
{
    return QStringLiteral("要把本机数据库中的全部数据（会员、消费记录、充值记录、来电记录、进货单等）复制到服务器上吗？\n"
                          "选“否”则服务器从空的数据库开始。");
}

QString progressText()
{
    return QStringLiteral("正在把本机的数据复制到服务器，已复制 %1 行…");
}

// The six named tables fill %1 to %6 in that order; %7 is the number of tables copied and %8 the
// rows of all of them together.
QString report(const DatabaseCopy::Copied &copied)
{
    return QStringLiteral("已复制 %1 位会员、%2 条消费记录（%3 条消费明细）、%4 条充值记录、%5 条来电记录、%6 张进货单，"
                          "共 %7 张表 %8 行数据。\n本机的数据库文件保持不变；会员照片和附件仍在本机的数据文件夹中。")
        .arg(copied.rowsOf(QStringLiteral("company")))
        .arg(copied.rowsOf(QStringLiteral("sales")))
        .arg(copied.rowsOf(QStringLiteral("SalesMX")))
        .arg(copied.rowsOf(QStringLiteral("charge")))
        .arg(copied.rowsOf(QStringLiteral("CL_Cidlist")))
        .arg(copied.rowsOf(QStringLiteral("Jhd")))
        .arg(copied.tables.size())
        .arg(copied.totalRows());
}

} // namespace ShopCopy
