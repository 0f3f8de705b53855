/*
 * Lets an empty right or one the operator holds pass; otherwise shows a refusal box, worded apart
 * for the reports, and returns false.
 */
#include "rightcheck.h"

#include "messages.h"

#include "shared/data/state/rights.h"

namespace RightCheck {

bool allowed(QWidget *parent, const QString &right)
{
    if (right.isEmpty() || Rights::has(right))
        return true;
    if (right == Rights::reports)
        Messages::critical(parent, QStringLiteral("您无权查看报表"), QStringLiteral("资料"));
    else
        Messages::critical(parent, QStringLiteral("您无权使用此功能，请与系统管理员联系"), QStringLiteral("权限不足"));
    return false;
}

} // namespace RightCheck
