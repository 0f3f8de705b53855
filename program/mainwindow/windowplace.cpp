/*
 * Stores and reads back the main window's outer rectangle in twips through QSettings, with the
 * program title as both organisation and application. save and saved share the key order left,
 * top, width, height.
 */
#include "windowplace.h"

#include "shared/data/state/programinfo.h"

#include <QSettings>

namespace WindowPlace {
namespace {

const char *const keys[] = {"MainLeft", "MainTop", "MainWidth", "MainHeight"};

} // namespace

void save(const QRect &outerTwips)
{
    QSettings settings(ProgramInfo::title(), ProgramInfo::title());
    settings.beginGroup(QStringLiteral("Settings"));
    const int values[] = {outerTwips.x(), outerTwips.y(), outerTwips.width(), outerTwips.height()};
    for (int i = 0; i < 4; ++i)
        settings.setValue(QLatin1String(keys[i]), QString::number(values[i]));
    settings.endGroup();
    settings.sync();
}

QRect saved()
{
    QSettings settings(ProgramInfo::title(), ProgramInfo::title());
    settings.beginGroup(QStringLiteral("Settings"));
    int values[4] = {};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = settings.value(QLatin1String(keys[i])).toString().toInt(&ok);
        // One missing or non-integer value discards the whole place, so a partly written set never
        // gives a mixed rectangle.
        if (!ok)
            return {};
    }
    return {values[0], values[1], values[2], values[3]};
}

} // namespace WindowPlace
