/*
 * Makes keys from the current moment and, from them, file names that no file in a folder holds
 * yet, drawing again for as long as the caller's test says a key is taken.
 */
#include "shared/data/saves/timestampkey.h"

#include "shared/data/values/clock.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

static QString draw()
{
    const QDateTime now = Clock::now();
    const QDate d = now.date();
    const QTime t = now.time();
    // bounded(90000) gives 0 to 89999, so adding 10000 always leaves exactly five digits.
    const int random = 10000 + static_cast<int>(QRandomGenerator::global()->bounded(90000));
    return QString::number(d.year()) + QString::number(d.month()) + QString::number(d.day())
           + QString::number(t.hour()) + QString::number(t.minute()) + QString::number(t.second())
           + QString::number(random);
}

QString TimeStampKey(const std::function<bool(const QString &)> &isTaken)
{
    QString key = draw();
    // With no test given, the first key drawn is returned.
    while (isTaken && isTaken(key))
        key = draw();
    return key;
}

QString StoredFileName(const QString &sourcePath, const QString &folder)
{
    // The ending comes from the file's own name, never from its folders.
    const qsizetype slash = qMax(sourcePath.lastIndexOf(QLatin1Char('/')), sourcePath.lastIndexOf(QLatin1Char('\\')));
    // With no slash, lastIndexOf gives -1 and the whole path is the name; a name shorter than
    // three characters is taken whole.
    const QString ending = sourcePath.mid(slash + 1).right(3);
    const QDir dir(folder);
    return TimeStampKey([&](const QString &key) {
        return QFileInfo::exists(dir.filePath(key + QLatin1Char('.') + ending));
    }) + QLatin1Char('.') + ending;
}
