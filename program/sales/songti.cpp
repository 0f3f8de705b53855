/*
 * Chooses one font family per run and measures how wide its digits are, so that the receipt and
 * the windows share one family. Both values sit in function-local statics, so fonts installed
 * later in the run change nothing.
 */
#include "songti.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QStringList>

namespace SongTi {

namespace {

const QString &family()
{
    // Tried in order: the first installed name wins, and when none is installed the name is kept
    // anyway.
    static const QString chosen = [] {
        const QStringList installed = QFontDatabase::families();
        for (const char *name : {"宋体", "SimSun", "新宋体", "NSimSun", "WenQuanYi Micro Hei Mono",
                                 "WenQuanYi Zen Hei Mono", "Noto Sans Mono CJK SC"}) {
            if (installed.contains(QString::fromUtf8(name)))
                return QString::fromUtf8(name);
        }
        return QStringLiteral("宋体");
    }();
    return chosen;
}

// How much wider the font's digits are than half of its size.
double letterWidthRatio()
{
    static const double ratio = [] {
        QFont probe(family());
        probe.setPixelSize(100);
        const double half = QFontInfo(probe).pixelSize() / 2.0;
        const double digit = QFontMetricsF(probe).horizontalAdvance(QLatin1Char('0'));
        // Example: at 100 px a digit 60 px wide against a half of 50 gives 1.2, so screenFont(12)
        // asks for 10 points. A digit no wider than half, or a size that cannot be measured, gives
        // 1.0.
        return half > 0 && digit > half ? digit / half : 1.0;
    }();
    return ratio;
}

} // namespace

QFont font(double pointSize)
{
    QFont f(family());
    if (pointSize > 0)
        f.setPointSizeF(pointSize);
    return f;
}

QFont screenFont(double pointSize)
{
    return font(pointSize / letterWidthRatio());
}

} // namespace SongTi
