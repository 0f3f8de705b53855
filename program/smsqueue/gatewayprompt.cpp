#include "gatewayprompt.h"

#include "shared/ui/messages.h"

namespace GatewayPrompt {

void unavailable(QWidget *window, const GatewayLibrary::Call &call, const QString &title)
{
    Messages::critical(window, call.unavailable, title);
}

bool hasAddress(QWidget *window, const QString &url, const QString &title)
{
    if (!url.trimmed().isEmpty())
        return true;
    Messages::critical(window, QStringLiteral("尚未设置短讯网关，请先在“短讯端口设置”中输入网关帐户和网关地址"), title);
    return false;
}

void balanceFailed(QWidget *window, int result, const QString &title)
{
    const QString lead = GatewayLibrary::notReached(result) ? QStringLiteral("无法连接短讯网关：")
                                                            : QStringLiteral("短讯网关未能给出余额：");
    Messages::critical(window, lead + GatewayLibrary::failureText(result), title);
}

} // namespace GatewayPrompt
