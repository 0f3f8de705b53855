#include "calldevice.h"

#include "simulatedcallbox.h"

#include "shared/data/programinfo.h"

#include <QSettings>

namespace CallDevice {

QString settingKey()
{
    return QStringLiteral("Settings/CallBox");
}

Kind configured(QString *stored)
{
    const QString value = QSettings(ProgramInfo::title(), ProgramInfo::title()).value(settingKey(), QStringLiteral("simulated")).toString().trimmed();
    if (stored)
        *stored = value;
    if (value.compare(QLatin1String("simulated"), Qt::CaseInsensitive) == 0)
        return Kind::Simulated;
    if (value.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0 || value.isEmpty())
        return Kind::None;
    return Kind::Unknown;
}

std::unique_ptr<CallBox> create(Kind kind)
{
    if (kind == Kind::Simulated)
        return std::make_unique<SimulatedCallBox>();
    return nullptr;
}

} // namespace CallDevice
