/*
 * Turns the gap between this counter's clock and the server's into a login notice. `due` reads the
 * server's clock through `ShopClock::server` and this machine's through `Clock::now`. It subtracts
 * the two epoch-second counts and hands the gap to `text`. `text` stays silent within
 * `allowedSeconds`; otherwise it says faster or slower, how much, and both moments.
 */
#include "clocknotice.h"

#include "shared/data/values/clock.h"
#include "shared/data/values/conversions.h"
#include "shared/data/values/shopclock.h"

#include <QStringList>

namespace ClockNotice {

namespace {

// "1 天 2 小时 5 分钟", the parts that are not 0.
QString span(qint64 seconds)
{
    // Rounds to the nearest minute. For example, 90061 s gives 1501 minutes: 1 day, 1 hour and 1
    // minute. A gap under 30 s gives an empty string.
    const qint64 minutes = (seconds + 30) / 60;
    QStringList parts;
    if (const qint64 days = minutes / (24 * 60))
        parts << QStringLiteral("%1 天").arg(days);
    if (const qint64 hours = minutes / 60 % 24)
        parts << QStringLiteral("%1 小时").arg(hours);
    if (const qint64 rest = minutes % 60)
        parts << QStringLiteral("%1 分钟").arg(rest);
    return parts.join(QLatin1Char(' '));
}

QString shown(const QDateTime &moment)
{
    return Convert::shortDate(moment.date()) + moment.time().toString(QStringLiteral(" HH:mm"));
}

} // namespace

std::optional<QString> text(qint64 aheadSeconds, const QDateTime &counterNow, const QDateTime &serverNow)
{
    // A gap of exactly `allowedSeconds` either way still counts as within.
    if (qAbs(aheadSeconds) <= allowedSeconds)
        return std::nullopt;
    return QStringLiteral("本机的时钟比数据库服务器的%1了 %2（本机 %3，服务器 %4）。"
                          "消费单号里的日期按服务器的时钟给出；本机记下的日期和时间（消费日期、来电时间等）按本机的时钟，"
                          "请把本机的时钟调准。")
        .arg(aheadSeconds > 0 ? QStringLiteral("快") : QStringLiteral("慢"), span(qAbs(aheadSeconds)),
             shown(counterNow), shown(serverNow));
}

std::optional<QString> due(const Db::Connection &db)
{
    const auto server = ShopClock::server(db);
    if (!server)
        return std::nullopt;
    const QDateTime now = Clock::now();
    // Positive when this counter's clock is ahead of the server's.
    return text(now.toSecsSinceEpoch() - server->secsSinceEpoch, now, server->moment);
}

} // namespace ClockNotice
