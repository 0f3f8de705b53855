#include "unfinishedcopies.h"

#include "shared/data/files/folders.h"
#include "shared/data/state/programinfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSettings>
#include <QUrl>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace UnfinishedCopies {

namespace {

// Each data folder notes its own parts: another copy of the program, working
// in another data folder of the same account, never removes a part this
// folder's backup is writing.
QString notedKey()
{
    const QString folder = QDir::cleanPath(QDir(DataFolder::path()).absolutePath());
    return QStringLiteral("Settings/UnfinishedCopiesIn/") + QString::fromLatin1(QUrl::toPercentEncoding(folder));
}

// Where earlier versions noted the parts of every data folder together.
const QString accountWideKey = QStringLiteral("Settings/UnfinishedCopies");

void note(const QStringList &parts)
{
    QSettings s(ProgramInfo::title(), ProgramInfo::title());
    if (parts.isEmpty())
        s.remove(notedKey());
    else
        s.setValue(notedKey(), parts);
    s.sync();
}

// The parts of the account-wide note that lie in this data folder; the
// others may be another folder's, written now.
QStringList accountWideHere()
{
    QStringList here = QSettings(ProgramInfo::title(), ProgramInfo::title()).value(accountWideKey).toStringList();
    here.removeIf([](const QString &part) { return !DataFolder::contains(part); });
    return here;
}

// Takes `parts` out of the account-wide note, removing it once empty.
void leaveAccountWide(const QStringList &parts)
{
    QSettings s(ProgramInfo::title(), ProgramInfo::title());
    if (!s.contains(accountWideKey))
        return;
    QStringList left = s.value(accountWideKey).toStringList();
    if (left.removeIf([&](const QString &part) { return parts.contains(part); }) == 0)
        return;
    if (left.isEmpty())
        s.remove(accountWideKey);
    else
        s.setValue(accountWideKey, left);
    s.sync();
}

QStringList noted()
{
    return QSettings(ProgramInfo::title(), ProgramInfo::title()).value(notedKey()).toStringList();
}

QString randomTail()
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString tail;
    for (int i = 0; i < 6; ++i)
        tail += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))]);
    return tail;
}

} // namespace

QString make(const QString &target, int *error)
{
    const QFileInfo info(target);
    for (int tries = 0; tries < 100; ++tries) {
        const QString part = info.absolutePath() + QLatin1Char('/') + info.fileName() + QLatin1Char('-') + randomTail()
                             + QStringLiteral(".part");
        if (QFileInfo::exists(part))
            continue;
        // Noted first: a kill right after the file is made leaves it known.
        note(noted() << part);
        // The owner's alone, as the backups in the data folder are.
        const int fd = ::open(QFile::encodeName(part).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return part;
        }
        const int why = errno;
        forget(part);
        if (why != EEXIST) {
            *error = why;
            return {};
        }
    }
    *error = EEXIST;
    return {};
}

void forget(const QString &part)
{
    QStringList parts = noted();
    if (parts.removeAll(part) > 0)
        note(parts);
    leaveAccountWide({part});
}

bool remove(const QString &part)
{
    for (const QString &file : {part, part + QStringLiteral("-journal")})
        QFile::remove(file);
    return !QFileInfo::exists(part);
}

namespace {

// Only what this program names so: a settings file edited by hand removes
// nothing else.
bool madeHere(const QString &part)
{
    static const QRegularExpression made(QStringLiteral("-[A-Za-z0-9]{6}\\.part$"));
    return made.match(part).hasMatch();
}

Left removed(const QString &part)
{
    const QDateTime lastWritten = QFileInfo(part).lastModified();
    return {part, lastWritten, remove(part)};
}

} // namespace

QList<Left> removeLeft()
{
    const QStringList own = noted();
    const QStringList earlier = accountWideHere();
    if (own.isEmpty() && earlier.isEmpty())
        return {};
    QList<Left> found;
    QStringList kept;
    QStringList parts = own + earlier;
    parts.removeDuplicates();
    for (const QString &part : std::as_const(parts)) {
        if (!madeHere(part))
            continue;
        if (!QFileInfo::exists(part)) {
            remove(part); // a journal left alone
            continue;
        }
        found << removed(part);
        if (!found.last().removed)
            kept << part; // tried again next time
    }
    note(kept);
    leaveAccountWide(earlier);
    return found;
}

QList<Left> removeParts(const QStringList &parts)
{
    QList<Left> found;
    for (const QString &part : parts) {
        if (!madeHere(part) || !QFileInfo::exists(part))
            continue;
        found << removed(part);
        if (found.last().removed)
            forget(part);
    }
    return found;
}

} // namespace UnfinishedCopies
