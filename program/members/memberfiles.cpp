/*
 * Keeps member photos and attachments as copies in a folder beside the database in use, chosen by
 * Kind. copyIn checks that the source is a file and makes the folder, then draws up to ten fresh
 * names until a copy succeeds, and sets the copy's permissions from the folder. storedPath and
 * removeCopy turn a stored name back into a path inside the same folder().
 */
#include "memberfiles.h"

#include "shared/data/sessions/database.h"
#include "shared/data/files/filemodes.h"
#include "shared/data/files/filenames.h"
#include "shared/data/saves/timestampkey.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace MemberFiles {

QString photoFilter()
{
    return QStringLiteral("图片文件(*.jpg);;图片文件(*.bmp);;所有文件(*)");
}

QString attachmentFilter()
{
    return QStringLiteral("Word文档(*.Doc);;Excel文件(*.xls);;所有文件(*)");
}

QString folder(Kind kind)
{
    return QDir(Db::databaseFolder()).filePath(kind == Kind::Photo ? QStringLiteral("Photo") : QStringLiteral("AttechFiles"));
}

QString column(Kind kind)
{
    return kind == Kind::Photo ? QStringLiteral("HY_pic") : QStringLiteral("HY_Attfile");
}

Copy copyIn(const QString &source, Kind kind)
{
    if (!QFileInfo(source).isFile())
        return {kind, {}, QStringLiteral("找不到文件 %1").arg(QDir::toNativeSeparators(source))};
    const QDir target(folder(kind));
    // A folder that cannot be made stops the copy before any name is drawn.
    if (!FileModes::makeFolder(target.path()))
        return {kind, {}, QStringLiteral("无法创建文件夹 %1").arg(QDir::toNativeSeparators(target.path()))};
    // QFile::copy never replaces a file; a name taken by another workstation
    // between the draw and the copy is drawn again.
    for (int attempt = 0; attempt < 10; ++attempt) {
        const QString name = StoredFileName(source, target.path());
        QFile file(source);
        if (file.copy(target.filePath(name))) {
            // A copy keeps its source's permissions; it gets those of its folder's files.
            FileModes::settle(target.filePath(name));
            return {kind, name, {}};
        }
        // The copy failed yet the name is free, so the failure is not a name clash and drawing
        // again would not help.
        if (!QFileInfo::exists(target.filePath(name)))
            return {kind, {}, QStringLiteral("无法复制文件 %1：%2").arg(QDir::toNativeSeparators(source), file.errorString())};
    }
    // Reached only when ten drawn names in a row were already taken.
    return {kind, {}, QStringLiteral("无法复制文件 %1").arg(QDir::toNativeSeparators(source))};
}

QString storedPath(const QString &storedName, Kind kind)
{
    return FileNames::inFolder(folder(kind), storedName);
}

void removeCopy(const QString &storedName, Kind kind)
{
    const QString path = storedPath(storedName, kind);
    // An empty path, given for names storedPath refuses, removes nothing.
    if (!path.isEmpty())
        QFile::remove(path);
}

} // namespace MemberFiles
