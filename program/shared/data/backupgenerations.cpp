#include "backupgenerations.h"

#include "folders.h"
#include "serverdump.h"
#include "sqlitesession.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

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

void prune(const QString &newest)
{
    const QList<Generation> found = timed(newest);
    const int keptTimed = QFileInfo::exists(newest) ? kept - 1 : kept;
    for (int i = keptTimed; i < found.size(); ++i)
        QFile::remove(found.at(i).path);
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

bool backupHoldsShop(const QString &path)
{
    if (QFileInfo(path).suffix() == QLatin1String("dump"))
        return ServerDump::holdsRows(path, {QStringLiteral("company"), QStringLiteral("sales")}).value_or(false);
    QSqlError error;
    // Read as it stands: a backup is never changed by a look at it.
    const Db::Connection backup = Db::Connection::aside(Db::SqliteSession::open(path, Db::SqliteSession::Mode::Unchanged, &error));
    return holdsShop(backup).value_or(false);
}

} // namespace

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
    const QFileInfo file(backup);
    return QStringLiteral("%1（%2）")
        .arg(QDir::toNativeSeparators(file.absoluteFilePath()), file.lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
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
