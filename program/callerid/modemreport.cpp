#include "modemreport.h"

#include <QRegularExpression>

namespace ModemReport {

namespace {

// A byte no modem prints: a control character, or anything beyond ASCII.
bool isNoise(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() >= 0x7f;
}

} // namespace

Line read(const QString &text)
{
    QStringView rest = QStringView(text).trimmed();
    if (rest.isEmpty())
        return {Kind::Blank, {}, {}};
    while (!rest.isEmpty() && isNoise(rest.front()))
        rest = rest.mid(1).trimmed();
    const QString line = rest.toString();
    static const QRegularExpression field(QStringLiteral("^([A-Za-z][A-Za-z0-9_]*)\\s*=\\s*(.*)$"));
    if (!line.startsWith(QLatin1String("AT"), Qt::CaseInsensitive)) {
        if (const QRegularExpressionMatch m = field.match(line); m.hasMatch())
            return {Kind::Field, m.captured(1), m.captured(2).trimmed()};
    }
    if (line == QLatin1String("RING"))
        return {Kind::Ring, {}, {}};
    if (line == QLatin1String("VCON") || line == QLatin1String("CONNECT") || line.startsWith(QLatin1String("CONNECT ")))
        return {Kind::Connect, {}, {}};
    if (line == QLatin1String("NO CARRIER"))
        return {Kind::NoCarrier, {}, {}};
    if (line == QLatin1String("OK"))
        return {Kind::Ok, {}, {}};
    if (line == QLatin1String("ERROR"))
        return {Kind::Error, {}, {}};
    if (line == QLatin1String("BUSY"))
        return {Kind::Busy, {}, {}};
    if (line == QLatin1String("NO DIALTONE") || line == QLatin1String("NO DIAL TONE"))
        return {Kind::NoDialtone, {}, {}};
    if (line == QLatin1String("NO ANSWER"))
        return {Kind::NoAnswer, {}, {}};
    return {Kind::Other, {}, {}};
}

bool endsBlock(Kind kind)
{
    return kind != Kind::Field && kind != Kind::Other;
}

bool startsNextBlock(const QString &field)
{
    return field == QLatin1String("DATE") || field == QLatin1String("TIME") || field == QLatin1String("NMBR");
}

QString callerNumber(const QString &value)
{
    for (const QChar c : value) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            return value;
    }
    return QString();
}

} // namespace ModemReport
