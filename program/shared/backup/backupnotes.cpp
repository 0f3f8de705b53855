/*
 * Keeps a hidden INI notes file beside the newest backup, holding the counts read from backup
 * files, holds on named backups, a pending decline, and the unreadable backups the user was
 * already told about. The constructor loads whatever parses and skips the rest. holdings() answers
 * from cached counts keyed by file identity before reading a backup. save() rewrites the whole
 * file, keeping read counts and told names only for the files it is passed as present.
 */
#include "backupnotes.h"

#include "shared/data/files/filemodes.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSettings>

#include <algorithm>

namespace {

const QString readGroup = QStringLiteral("read");
const QString heldGroup = QStringLiteral("held");
const QString toldUnreadableKey = QStringLiteral("told/unreadable");
const QString toldNoRestoreKey = QStringLiteral("told/noPgRestore");
const QString declineKey = QStringLiteral("decline/open");
const QString declineEndedKey = QStringLiteral("decline/endedAfter");

// Needs exactly two fields that both parse as 64-bit integers: {"12","300"} gives 12 members and
// 300 consumptions, while {"12"} or {"12","x"} gives nothing.
std::optional<BackupGenerations::Holdings> holdingsFrom(const QStringList &counts)
{
    bool membersRead = false, consumptionsRead = false;
    if (counts.size() != 2)
        return std::nullopt;
    const BackupGenerations::Holdings holds{counts.at(0).toLongLong(&membersRead), counts.at(1).toLongLong(&consumptionsRead)};
    if (!membersRead || !consumptionsRead)
        return std::nullopt;
    return holds;
}

QStringList countsOf(const BackupGenerations::Holdings &holds)
{
    return {QString::number(holds.members), QString::number(holds.consumptions)};
}

} // namespace

QString BackupNotes::pathFor(const QString &newest)
{
    const QFileInfo fixed(newest);
    // For example, ".../bak/clcrm.db" gives ".../bak/.clcrm.db.notes".
    return fixed.absolutePath() + QStringLiteral("/.") + fixed.fileName() + QStringLiteral(".notes");
}

BackupNotes::BackupNotes(const QString &newest)
    : m_path(pathFor(newest))
{
    if (!QFileInfo::exists(m_path))
        return;
    // Whatever does not read as the program wrote it is left out: it costs
    // a reading of the backup, never a backup.
    QSettings notes(m_path, QSettings::IniFormat);
    notes.beginGroup(readGroup);
    // Keys are file identities, so a backup that is renamed keeps its counts, while a changed size
    // or time makes a new key.
    for (const QString &file : notes.childKeys()) {
        if (const auto holds = holdingsFrom(notes.value(file).toStringList()))
            m_read.insert(file, *holds);
    }
    notes.endGroup();
    notes.beginGroup(heldGroup);
    for (const QString &name : notes.childKeys()) {
        // Notes of earlier versions end after the counts, or after the exit.
        const QStringList fields = notes.value(name).toStringList();
        // Four fields hold made, until and two counts; five add since; nine add the left counts,
        // the decline id and the as-before flag.
        if (fields.size() != 4 && fields.size() != 5 && fields.size() != 9)
            continue;
        const QDateTime made = QDateTime::fromString(fields.at(0), Qt::ISODate);
        const QDate until = QDate::fromString(fields.at(1), Qt::ISODate);
        const auto holds = holdingsFrom(fields.mid(2, 2));
        const QDateTime since = fields.size() >= 5 ? QDateTime::fromString(fields.at(4), Qt::ISODate) : QDateTime();
        const auto left = fields.size() == 9 ? holdingsFrom(fields.mid(5, 2)) : std::nullopt;
        const QString decline = fields.size() == 9 ? fields.at(7) : QString();
        const bool asBefore = fields.size() == 9 && fields.at(8) == QLatin1String("1");
        // A hold is kept only when made, until and its counts all read; since and left may stay
        // empty.
        if (made.isValid() && until.isValid() && holds)
            m_holds.append({name, made, until, *holds, since, left, decline, asBefore});
    }
    notes.endGroup();
    const QStringList decline = notes.value(declineKey).toStringList();
    // Three fields: a non-empty id, then the two counts the decline started from.
    if (decline.size() == 3 && !decline.first().isEmpty()) {
        if (const auto from = holdingsFrom(decline.mid(1)))
            m_decline = Decline{decline.first(), *from};
    }
    m_declineEndedAfter = QDateTime::fromString(notes.value(declineEndedKey).toString(), Qt::ISODate);
    m_toldUnreadable = notes.value(toldUnreadableKey).toStringList();
    m_toldNoRestore = notes.value(toldNoRestoreKey).toBool();
}

std::optional<BackupGenerations::Holdings> BackupNotes::holdings(const QString &path, QString *why)
{
    const QString file = BackupGenerations::identity(path);
    // An empty identity (the file could not be stat'ed) skips the cache both for the lookup and
    // for the insert.
    if (const auto noted = m_read.constFind(file); !file.isEmpty() && noted != m_read.cend())
        return *noted;
    const auto holds = BackupGenerations::holdingsOf(path, why);
    // Failed reads are not cached, so the next call reads the backup again.
    if (holds && !file.isEmpty())
        m_read.insert(file, *holds);
    return holds;
}

bool BackupNotes::isHeld(const QString &path) const
{
    const QString name = QFileInfo(path).fileName();
    // Matched by file name alone, whatever folder the path names.
    return std::any_of(m_holds.cbegin(), m_holds.cend(), [&](const Hold &h) { return h.name == name; });
}

void BackupNotes::hold(const Hold &hold)
{
    m_holds.append(hold);
}

void BackupNotes::endHoldsBefore(const QDate &today)
{
    // A hold whose until is today stays; the decline goes once no remaining hold carries its id.
    m_holds.removeIf([&](const Hold &h) { return h.until < today; });
    if (m_decline && std::none_of(m_holds.cbegin(), m_holds.cend(), [&](const Hold &h) { return h.decline == m_decline->id; }))
        m_decline.reset();
}

bool BackupNotes::toldUnreadable(const QString &path) const
{
    return m_toldUnreadable.contains(QFileInfo(path).fileName());
}

void BackupNotes::tellUnreadable(const QString &path)
{
    // Adds each name only once.
    if (!toldUnreadable(path))
        m_toldUnreadable << QFileInfo(path).fileName();
}

bool BackupNotes::save(const QStringList &present)
{
    QSet<QString> files, names;
    for (const QString &path : present) {
        // Read counts are kept only for these identities, and told names only for these file
        // names.
        files.insert(BackupGenerations::identity(path));
        names.insert(QFileInfo(path).fileName());
    }
    // Written whole in place of the old notes, never half.
    QSettings notes(m_path, QSettings::IniFormat);
    notes.clear();
    for (auto it = m_read.cbegin(); it != m_read.cend(); ++it) {
        if (files.contains(it.key()))
            notes.setValue(readGroup + QLatin1Char('/') + it.key(), countsOf(*it));
    }
    for (const Hold &h : std::as_const(m_holds)) {
        QStringList fields = QStringList{h.made.toString(Qt::ISODate), h.until.toString(Qt::ISODate)} + countsOf(h.holds)
                             + QStringList{h.since.toString(Qt::ISODate)};
        // A hold without left counts is written in the five-field form, which the constructor
        // reads back with no left counts, no decline and the flag off.
        if (h.left)
            fields << countsOf(*h.left) << h.decline << (h.asBefore ? QStringLiteral("1") : QStringLiteral("0"));
        notes.setValue(heldGroup + QLatin1Char('/') + h.name, fields);
    }
    if (m_decline)
        notes.setValue(declineKey, QStringList{m_decline->id} + countsOf(m_decline->from));
    if (m_declineEndedAfter.isValid())
        notes.setValue(declineEndedKey, m_declineEndedAfter.toString(Qt::ISODate));
    QStringList told;
    for (const QString &name : std::as_const(m_toldUnreadable)) {
        if (names.contains(name))
            told << name;
    }
    if (!told.isEmpty())
        notes.setValue(toldUnreadableKey, told);
    if (m_toldNoRestore)
        notes.setValue(toldNoRestoreKey, true);
    // Success needs both a clean write and FileModes::settle succeeding on the file.
    notes.sync();
    // The owner's alone, as the backups.
    return notes.status() == QSettings::NoError && FileModes::settle(m_path);
}
