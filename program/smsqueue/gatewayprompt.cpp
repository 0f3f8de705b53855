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

bool pointAt(QWidget *window, const QString &url, const QString &title)
{
    const GatewayLibrary::Call set = GatewayLibrary::setWebService(url.trimmed());
    if (!set.ran())
        unavailable(window, set, title);
    return set.ran();
}

} // namespace GatewayPrompt
