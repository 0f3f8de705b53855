#include "backupgenerations.h"

#include "serverdump.h"

#include "shared/data/files/folders.h"
#include "shared/data/sessions/sqlitesession.h"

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

QList<Earlier> earlier(const QString &newest)
{
    QList<Earlier> found;
    for (const Generation &g : timed(newest))
        found.append({g.path, QDateTime::fromString(g.time, QStringLiteral("yyyyMMdd-HHmmss"))});
    return found;
}

QString identity(const QString &path)
{
    struct stat st{};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return QStringLiteral("%1-%2-%3-%4.%5")
        .arg(quint64(st.st_dev))
        .arg(quint64(st.st_ino))
        .arg(qint64(st.st_size))
        .arg(qint64(st.st_mtim.tv_sec))
        .arg(qint64(st.st_mtim.tv_nsec));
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
// What SQLite said goes into `why` when it cannot be opened.
Db::Connection lookAt(const QString &path, QString *why = nullptr)
{
    QSqlError error;
    Db::Connection look = Db::Connection::aside(Db::SqliteSession::open(path, Db::SqliteSession::Mode::Unchanged, &error));
    if (why)
        *why = error.text();
    return look;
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

std::optional<Holdings> holdingsOf(const QString &backup, QString *why)
{
    QString said;
    std::optional<Holdings> holds;
    if (isDump(backup)) {
        if (const auto counts = ServerDump::rowCounts(backup, {QStringLiteral("company"), QStringLiteral("sales")}, &said))
            holds = Holdings{counts->value(QStringLiteral("company")), counts->value(QStringLiteral("sales"))};
    } else {
        const Db::Connection look = lookAt(backup, &said);
        holds = holdings(look);
        if (!holds && look.isValid())
            said = look.lastError().text();
    }
    if (why)
        *why = holds ? QString() : said.simplified();
    return holds;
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

namespace {

// The parts are made as "<name>-XXXXXX.part"; SQLite may leave a journal
// beside one.
QStringList partsBeside(const QString &newest, bool withJournals)
{
    const QFileInfo fixed(newest);
    const QRegularExpression part(QStringLiteral("^%1-[A-Za-z0-9]{6}\\.part%2$")
                                      .arg(QRegularExpression::escape(fixed.fileName()),
                                           withJournals ? QStringLiteral("(-journal|-wal|-shm)?") : QString()));
    QStringList found;
    for (const QFileInfo &file : QDir(fixed.absolutePath()).entryInfoList(QDir::Files | QDir::Hidden)) {
        if (part.match(file.fileName()).hasMatch())
            found << file.absoluteFilePath();
    }
    return found;
}

} // namespace

QStringList leftovers(const QString &newest)
{
    return partsBeside(newest, false);
}

void removeLeftovers(const QString &newest)
{
    for (const QString &file : partsBeside(newest, true))
        QFile::remove(file);
}

} // namespace BackupGenerations
