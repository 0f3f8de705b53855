/*
 * Reads the call-box and modem choices from the per-machine settings and builds the chosen box.
 * Each read opens QSettings anew, with the program title as both the organisation and the
 * application name.
 */
#include "calldevice.h"

#include "simulatedcallbox.h"

#include "shared/data/state/programinfo.h"

#include <QSettings>

namespace CallDevice {
namespace {

QVariant settingValue(const QString &key, const QVariant &fallback = {})
{
    return QSettings(ProgramInfo::title(), ProgramInfo::title()).value(key, fallback);
}

} // namespace

QString settingKey()
{
    return QStringLiteral("Settings/CallBox");
}

Kind configured(QString *stored)
{
    const QString value = settingValue(settingKey(), QStringLiteral("none")).toString().trimmed();
    if (stored)
        *stored = value;
    // The value is trimmed and compared ignoring case, so " Simulated " counts. An empty value is
    // treated as none, and any other value gives Unknown.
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
    // None and Unknown both give no box.
    return nullptr;
}

QString modemSettingKey()
{
    return QStringLiteral("Settings/Modem");
}

QString ringSilenceSettingKey()
{
    return QStringLiteral("Settings/ModemRingSilence");
}

QString configuredModem()
{
    return settingValue(modemSettingKey()).toString().trimmed();
}

int ringSilence()
{
    constexpr int usual = 8000;
    bool ok = false;
    const int ms = settingValue(ringSilenceSettingKey()).toString().trimmed().toInt(&ok);
    // A missing, non-numeric, zero or negative value gives 8000. For example, "abc" gives 8000 and
    // " 5000 " gives 5000.
    return ok && ms > 0 ? ms : usual;
}

} // namespace CallDevice
