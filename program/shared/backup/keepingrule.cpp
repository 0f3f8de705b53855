#include "keepingrule.h"

#include "backupnotes.h"
#include "serverdump.h"

#include "shared/data/values/clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace KeepingRule {

namespace {

using BackupGenerations::Holdings;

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

// An earlier backup as this exit found it.
struct Looked
{
    QString path;
    QDateTime made;
    std::optional<Holdings> holds; // nothing when it cannot be read
    QString why;                   // then what stood in the way
};

// One of the two counts a loss is measured by.
using Measure = qint64 (*)(const Holdings &);
const Measure measures[] = {[](const Holdings &h) { return h.members; }, [](const Holdings &h) { return h.consumptions; }};

// Whether `now` holds fewer than half of `before` by either count.
bool lossFrom(const Holdings &before, const Holdings &now)
{
    return std::any_of(std::begin(measures), std::end(measures),
                       [&](Measure measure) { return measure(now) * 2 < measure(before); });
}

// Whether a hold of the decline `decline` (or of notes that knew no
// declines) of a backup made on `made`'s day or later holds at least
// `count`: the shop as it was then is kept already (or was let go by hand).
bool covered(const QList<BackupNotes::Hold> &holds, const QString &decline, const QDateTime &made, qint64 count,
             Measure measure)
{
    return std::any_of(holds.cbegin(), holds.cend(), [&](const BackupNotes::Hold &h) {
        return (h.decline.isEmpty() || h.decline == decline) && h.made.date() >= made.date() && measure(h.holds) >= count;
    });
}

// Ends the decline the shop was in once it grows again in a count it lost:
// the new backup, holding `now`, holds more of a count it holds fewer than
// half of (against what the shop held before the decline) than the backup
// before it did, or it holds at least half of both again. A later loss is
// another decline, and the backups made before this one start none.
void endDeclineOnGrowth(const QList<Looked> &earlier, const Holdings &now, BackupNotes &notes)
{
    if (!notes.decline())
        return;
    const Holdings &from = notes.decline()->from;
    const std::optional<Holdings> before = earlier.isEmpty() ? std::nullopt : earlier.first().holds;
    const bool grew = before && std::any_of(std::begin(measures), std::end(measures), [&](Measure measure) {
        return measure(now) * 2 < measure(from) && measure(now) > measure(*before);
    });
    if (lossFrom(from, now) && !grew)
        return;
    notes.setDecline(std::nullopt);
    notes.setDeclineEndedAfter(earlier.isEmpty() ? QDateTime() : earlier.first().made);
}

// Holds the recent backups that the new one, holding `now`, holds fewer than
// half of (see the rule); what it says: once for a decline, when it starts.
QStringList holdLosses(const QList<Looked> &earlier, const Holdings &now, BackupNotes &notes, const QDateTime &clock)
{
    endDeclineOnGrowth(earlier, now, notes);
    const QDate firstDay = clock.date().addDays(1 - keptDays);
    const QDate until = clock.date().addDays(heldDays);
    const QDateTime endedAfter = notes.declineEndedAfter();
    QStringList said;
    for (const Measure measure : measures) {
        // Those holding more than every backup after them: the newest first
        // and the largest last, so that the largest is held first.
        QList<const Looked *> peaks;
        qint64 most = measure(now);
        for (int i = 0; i < earlier.size(); ++i) {
            const Looked &backup = earlier.at(i);
            if ((i > 0 && backup.made.date() < firstDay) || (endedAfter.isValid() && backup.made <= endedAfter))
                break;
            if (!backup.holds || measure(*backup.holds) <= most)
                continue;
            most = measure(*backup.holds);
            peaks.prepend(&backup);
        }
        for (const Looked *backup : std::as_const(peaks)) {
            const qint64 count = measure(*backup->holds);
            const QString decline = notes.decline() ? notes.decline()->id : QString();
            if (measure(now) * 2 >= count || covered(notes.holds(), decline, backup->made, count, measure))
                continue;
            // The first loss of a decline is said; the shop as it was on each
            // day of it is held all the same, without another word.
            if (!notes.decline()) {
                notes.setDecline(BackupNotes::Decline{clock.toString(Qt::ISODate), *backup->holds});
                said << QStringLiteral("这次备份中有 %1，不到以前一个备份中的一半（%2）：那个备份 %3保留到 %4，不会被以后的备份挤掉。")
                            .arg(BackupGenerations::shown(now), BackupGenerations::shown(*backup->holds),
                                 BackupGenerations::shown(backup->path), until.toString(Qt::ISODate));
            }
            const Holdings &from = notes.decline()->from;
            const bool asBefore = std::none_of(std::begin(measures), std::end(measures), [&](Measure m) {
                return m(*backup->holds) < m(from);
            });
            notes.hold({QFileInfo(backup->path).fileName(), backup->made, until, *backup->holds, clock, now,
                        notes.decline()->id, asBefore});
        }
    }
    if (!said.isEmpty())
        said << QStringLiteral("如果这些会员或消费记录是有意删除的，不用理会：过了那一天，它就按平常的规则删除；"
                               "要早点腾出磁盘空间，也可以现在手工删除那个文件。");
    return said;
}

// What is said of the backups that cannot be read, each once: for dumps
// while pg_restore is missing, that it is; otherwise each by its name.
QStringList unreadable(const QList<Looked> &earlier, BackupNotes &notes, bool dumps)
{
    const bool noRestore = dumps && !ServerDump::restoreAvailable();
    if (!noRestore)
        notes.setToldNoRestore(false);
    QStringList said;
    for (const Looked &backup : earlier) {
        if (backup.holds)
            continue;
        if (noRestore) {
            if (!notes.toldNoRestore())
                said << ServerDump::installRestore();
            notes.setToldNoRestore(true);
            continue;
        }
        if (notes.toldUnreadable(backup.path))
            continue;
        notes.tellUnreadable(backup.path);
        said << QStringLiteral("以前的备份 %1无法读取（%2），保留不变，不会自动删除；确认不需要时，可以手工删除它。")
                    .arg(BackupGenerations::shown(backup.path), backup.why);
    }
    return said;
}

} // namespace

QString prune(const QString &newest, const std::optional<Holdings> &holds)
{
    const QDateTime now = Clock::now();
    BackupNotes notes(newest);
    notes.endHoldsBefore(now.date());
    QList<Looked> earlier;
    for (const BackupGenerations::Earlier &backup : BackupGenerations::earlier(newest)) {
        Looked looked{backup.path, backup.made, std::nullopt, {}};
        looked.holds = notes.holdings(backup.path, &looked.why);
        earlier << looked;
    }
    // The backup under the fixed name was made just now.
    const bool fixed = QFileInfo::exists(newest);
    QStringList said;
    if (holds && fixed)
        said << holdLosses(earlier, *holds, notes, now);
    const bool held = !said.isEmpty();
    QList<QDateTime> times;
    if (fixed)
        times << now;
    for (const Looked &backup : std::as_const(earlier))
        times << backup.made;
    const QList<bool> kept = keptByCountAndAge(times, now);
    const int first = fixed ? 1 : 0;
    for (int i = 0; i < earlier.size(); ++i) {
        const Looked &backup = earlier.at(i);
        if (!kept.at(first + i) && backup.holds && !notes.isHeld(backup.path))
            QFile::remove(backup.path);
    }
    said << unreadable(earlier, notes, QFileInfo(newest).suffix() == QLatin1String("dump"));
    if (!notes.save(BackupGenerations::all(newest)) && held)
        said << QStringLiteral("但是 bak 中的备份记录无法写入，以后的备份可能不再保留它：请检查磁盘空间和 %1 的写入权限。")
                    .arg(QDir::toNativeSeparators(QFileInfo(newest).absolutePath()));
    return said.join(QLatin1Char('\n'));
}

} // namespace KeepingRule
