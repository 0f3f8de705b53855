#include "backupgenerations.h"

#include "clock.h"
#include "folders.h"
#include "serverdump.h"
#include "sqlitesession.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace BackupGenerations {

namespace {

struct Generation
{
    QString path;
    QString time;  // yyyyMMdd-HHmmss
    int count = 1; // the second backup of the same second is "-2"
};

// clcrm-yyyyMMdd-HHmmss.db and clcrm-yyyyMMdd-HHmmss-2.db for bak/clcrm.db.
QRegularExpression timedPattern(const QFileInfo &newest)
{
    return QRegularExpression(QStringLiteral("^%1-(\\d{8}-\\d{6})(?:-(\\d+))?\\.%2$")
                                  .arg(QRegularExpression::escape(newest.completeBaseName()),
                                       QRegularExpression::escape(newest.suffix())));
}

QList<Generation> timed(const QString &newest)
{
    const QFileInfo fixed(newest);
    const QRegularExpression pattern = timedPattern(fixed);
    QList<Generation> found;
    for (const QFileInfo &file : QDir(fixed.absolutePath()).entryInfoList(QDir::Files)) {
        const QRegularExpressionMatch m = pattern.match(file.fileName());
        if (m.hasMatch())
            found.append({file.absoluteFilePath(), m.captured(1), m.captured(2).isEmpty() ? 1 : m.captured(2).toInt()});
    }
    std::sort(found.begin(), found.end(), [](const Generation &a, const Generation &b) {
        return a.time != b.time ? a.time > b.time : a.count > b.count;
    });
    return found;
}

} // namespace

QString localBackup()
{
    return DataFolder::file(QStringLiteral("bak/clcrm.db"));
}

QString serverBackup()
{
    return DataFolder::file(QStringLiteral("bak/clcrm.dump"));
}

QString timedName(const QString &newest)
{
    const QFileInfo fixed(newest);
    const QString time = fixed.lastModified().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QDir folder(fixed.absolutePath());
    // After the last of the same second, even when an earlier one of that
    // second is gone: the count orders them.
    int last = 0;
    for (const Generation &g : timed(newest)) {
        if (g.time == time)
            last = qMax(last, g.count);
    }
    if (last == 0)
        return folder.filePath(QStringLiteral("%1-%2.%3").arg(fixed.completeBaseName(), time, fixed.suffix()));
    return folder.filePath(QStringLiteral("%1-%2-%3.%4").arg(fixed.completeBaseName(), time).arg(last + 1).arg(fixed.suffix()));
}

namespace {

bool sameFile(const QString &a, const QString &b)
{
    struct stat sa{}, sb{};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0
           && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

} // namespace

Result keep(const QString &newest)
{
    if (!QFileInfo(newest).isFile())
        return Result::done();
    // Already kept by a backup that ended before it took the fixed name.
    for (const Generation &g : timed(newest)) {
        if (sameFile(g.path, newest))
            return Result::done();
    }
    const QString target = timedName(newest);
    // A second name for the same file: the fixed name keeps the backup until
    // the new one is renamed onto it, whatever happens in between.
    if (::link(QFile::encodeName(newest).constData(), QFile::encodeName(target).constData()) == 0)
        return Result::done();
    const QString why = QString::fromLocal8Bit(std::strerror(errno));
    // A file system without links: a copy keeps it as well.
    if (QFile::copy(newest, target))
        return Result::done();
    return Result::failed(QStringLiteral("无法保留上一次的备份"), why);
}

namespace {

QDateTime timeOf(const Generation &g)
{
    return QDateTime::fromString(g.time, QStringLiteral("yyyyMMdd-HHmmss"));
}

// Which of the backups made at `times` (newest first) the count and the age
// keep: the newest few, and the newest of each of the last days, weeks and
// months before `now`.
QList<bool> keptByCountAndAge(const QList<QDateTime> &times, const QDateTime &now)
{
    const QDate today = now.date();
    const QDate firstDay = today.addDays(1 - keptDays);
    const QDate firstWeek = today.addDays(1 - today.dayOfWeek()).addDays(-7 * (keptWeeks - 1));
    const auto monthOf = [](const QDate &d) { return d.year() * 12 + d.month() - 1; };
    const int firstMonth = monthOf(today) - (keptMonths - 1);
    QSet<qint64> days, weeks, months;
    QList<bool> kept(times.size(), false);
    for (int i = 0; i < times.size(); ++i) {
        const QDate day = times.at(i).date();
        const QDate week = day.addDays(1 - day.dayOfWeek());
        // Newest first: the first of a day, week or month is its newest.
        const auto newestOf = [&](QSet<qint64> &seen, qint64 key, bool recent) {
            if (!recent || seen.contains(key))
                return false;
            seen.insert(key);
            return true;
        };
        const bool byDay = newestOf(days, day.toJulianDay(), day >= firstDay);
        const bool byWeek = newestOf(weeks, week.toJulianDay(), week >= firstWeek);
        const bool byMonth = newestOf(months, monthOf(day), monthOf(day) >= firstMonth);
        kept[i] = i < keptNewest || byDay || byWeek || byMonth;
    }
    return kept;
}

} // namespace

QString prune(const QString &newest, const std::optional<Holdings> &holds)
{
    const QList<Generation> found = timed(newest);
    const bool fixed = QFileInfo::exists(newest);
    // The backup under the fixed name was made just now.
    const QDateTime now = Clock::now();
    QList<QDateTime> times;
    if (fixed)
        times << now;
    for (const Generation &g : found)
        times << timeOf(g);
    const QList<bool> kept = keptByCountAndAge(times, now);
    const int first = fixed ? 1 : 0;
    // The newest generation the new backup holds far fewer than (or that
    // cannot be read) stays: the one it replaced is looked at first, then
    // those the count and the age let go, newest first.
    int keptAside = -1;
    QString note;
    if (holds && fixed) {
        for (int i = 0; i < found.size(); ++i) {
            if (i > 0 && kept.at(first + i))
                continue;
            const auto before = holdingsOf(found.at(i).path);
            if (before && !farFewer(*holds, *before))
                continue;
            keptAside = i;
            note = before ? QStringLiteral("这次备份中有 %1，不到以前一个备份中的一半（%2）：那个备份 %3保留不变，不会被以后的备份挤掉。")
                                .arg(shown(*holds), shown(*before), BackupGenerations::shown(found.at(i).path))
                          : QStringLiteral("以前的备份 %1无法读取，保留不变。").arg(BackupGenerations::shown(found.at(i).path));
            break;
        }
    }
    for (int i = 0; i < found.size(); ++i) {
        if (!kept.at(first + i) && i != keptAside)
            QFile::remove(found.at(i).path);
    }
    return note;
}

QStringList all(const QString &newest)
{
    QStringList files;
    if (QFileInfo(newest).isFile())
        files << QFileInfo(newest).absoluteFilePath();
    for (const Generation &g : timed(newest))
        files << g.path;
    return files;
}

namespace {

// The rows that make a shop worth its backups: members and consumptions.
const BoundSql shopRows{QStringLiteral("select case when exists (select 1 from company)"
                                       " or exists (select 1 from sales) then 1 else 0 end"),
                        {}};

bool isDump(const QString &path)
{
    return QFileInfo(path).suffix() == QLatin1String("dump");
}

// A backup file read as it stands: it is never changed by a look at it.
Db::Connection lookAt(const QString &path)
{
    QSqlError error;
    return Db::Connection::aside(Db::SqliteSession::open(path, Db::SqliteSession::Mode::Unchanged, &error));
}

// What cannot be read might hold the shop: it counts as holding it.
bool backupHoldsShop(const QString &path)
{
    if (isDump(path))
        return ServerDump::holdsRows(path, {QStringLiteral("company"), QStringLiteral("sales")}).value_or(true);
    return holdsShop(lookAt(path)).value_or(true);
}

} // namespace

std::optional<Holdings> holdings(const Db::Connection &db)
{
    const auto members = Db::scalar(db, {QStringLiteral("select count(*) from company"), {}});
    const auto consumptions = Db::scalar(db, {QStringLiteral("select count(*) from sales"), {}});
    if (!members || !consumptions)
        return std::nullopt;
    return Holdings{members->toLongLong(), consumptions->toLongLong()};
}

std::optional<Holdings> holdingsOf(const QString &backup)
{
    if (!isDump(backup))
        return holdings(lookAt(backup));
    const auto counts = ServerDump::rowCounts(backup, {QStringLiteral("company"), QStringLiteral("sales")});
    if (!counts)
        return std::nullopt;
    return Holdings{counts->value(QStringLiteral("company")), counts->value(QStringLiteral("sales"))};
}

bool farFewer(const Holdings &now, const Holdings &before)
{
    return now.members * 2 < before.members || now.consumptions * 2 < before.consumptions;
}

QString shown(const Holdings &holds)
{
    return QStringLiteral("%1 位会员、%2 条消费记录").arg(holds.members).arg(holds.consumptions);
}

std::optional<bool> holdsShop(const Db::Connection &db)
{
    const auto holds = Db::scalar(db, shopRows);
    if (!holds)
        return std::nullopt;
    return holds->toInt() != 0;
}

QString newestHoldingShop(const QString &newest)
{
    for (const QString &backup : all(newest)) {
        if (backupHoldsShop(backup))
            return backup;
    }
    return {};
}

QString shown(const QString &backup)
{
    return QStringLiteral("%1（%2）").arg(QDir::toNativeSeparators(QFileInfo(backup).absoluteFilePath()), madeAt(backup));
}

QString madeAt(const QString &backup)
{
    return QFileInfo(backup).lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

void removeLeftovers(const QString &newest)
{
    const QFileInfo fixed(newest);
    // The parts are made as "<name>-XXXXXX.part"; SQLite may leave a journal beside one.
    const QRegularExpression part(QStringLiteral("^%1-[A-Za-z0-9]{6}\\.part(-journal|-wal|-shm)?$")
                                      .arg(QRegularExpression::escape(fixed.fileName())));
    for (const QFileInfo &file : QDir(fixed.absolutePath()).entryInfoList(QDir::Files | QDir::Hidden)) {
        if (part.match(file.fileName()).hasMatch())
            QFile::remove(file.absoluteFilePath());
    }
}

} // namespace BackupGenerations
