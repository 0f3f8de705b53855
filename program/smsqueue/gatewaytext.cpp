/*
 * Turns bytes returned by the gateway library into text: UTF-8 when it decodes cleanly, otherwise
 * one Latin-1 character per byte.
 */
#include "gatewaytext.h"

#include <QStringDecoder>

namespace GatewayText {

QString decode(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes);
}

} // namespace GatewayText
