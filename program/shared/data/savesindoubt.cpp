#include "savesindoubt.h"

#include "database.h"
#include "filemodes.h"
#include "folders.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace SavesInDoubt {

namespace {

QString file()
{
    return DataFolder::file(QStringLiteral("clcrm/savesindoubt.json"));
}

QJsonObject toJson(const Save &save)
{
    QJsonArray commits;
    for (const Db::UnsureCommit &c : save.commits)
        commits.append(QJsonObject{{QStringLiteral("where"), c.where}, {QStringLiteral("key"), c.key}, {QStringLiteral("reason"), c.reason}});
    return {{QStringLiteral("window"), save.window},
            {QStringLiteral("closed"), save.closed.toString(Qt::ISODate)},
            {QStringLiteral("commits"), commits}};
}

Save fromJson(const QJsonObject &o)
{
    Save save{o.value(QStringLiteral("window")).toString(),
              QDateTime::fromString(o.value(QStringLiteral("closed")).toString(), Qt::ISODate),
              {}};
    const QJsonArray commits = o.value(QStringLiteral("commits")).toArray();
    for (const QJsonValue &c : commits) {
        const QJsonObject commit = c.toObject();
        save.commits.append({commit.value(QStringLiteral("where")).toString(), commit.value(QStringLiteral("key")).toString(),
                             commit.value(QStringLiteral("reason")).toString()});
    }
    return save;
}

} // namespace

QList<Save> all()
{
    QFile in(file());
    if (!in.open(QIODevice::ReadOnly))
        return {};
    // A file that is no list (cut short by a crash) holds nothing to find out.
    const QJsonArray saves = QJsonDocument::fromJson(in.readAll()).array();
    QList<Save> out;
    for (const QJsonValue &s : saves) {
        const Save save = fromJson(s.toObject());
        if (!save.commits.isEmpty())
            out << save;
    }
    return out;
}

void keepOnly(const QList<Save> &saves)
{
    if (saves.isEmpty()) {
        QFile::remove(file());
        return;
    }
    QJsonArray list;
    for (const Save &save : saves)
        list.append(toJson(save));
    if (!FileModes::makeFolder(QFileInfo(file()).absolutePath()))
        return;
    // Written whole or not at all, readable by its owner alone: the server's
    // address is in it.
    QSaveFile out(file());
    if (!out.open(QIODevice::WriteOnly))
        return;
    out.write(QJsonDocument(list).toJson());
    if (out.commit())
        FileModes::settle(file());
}

void keep(const Save &save)
{
    QList<Save> saves = all();
    saves << save;
    keepOnly(saves);
}

Db::Stored findOut(const QList<Db::UnsureCommit> &commits, QString *why)
{
    // A save stored in part is taken as stored: nothing of it is written again.
    bool stored = false;
    for (const Db::UnsureCommit &commit : commits) {
        switch (Db::findOut(commit, why)) {
        case Db::Stored::Unknown: return Db::Stored::Unknown;
        case Db::Stored::Yes: stored = true; break;
        case Db::Stored::No: break;
        }
    }
    return stored ? Db::Stored::Yes : Db::Stored::No;
}

} // namespace SavesInDoubt
