/*
 * Keeps in the data folder a JSON list of the saves whose commits are in doubt. all() reads the
 * list; keep() and forget() read it, add to it or take from it, and write the whole list again.
 * findOut() and findOutAside() put together the answers of a save's commits, asked on the
 * program's connections or on a session of their own.
 */
#include "savesindoubt.h"

#include "commitkeys.h"
#include "database.h"
#include "filemodes.h"
#include "folders.h"
#include "serveraddress.h"
#include "serversession.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <algorithm>
#include <functional>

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

// A missing or mistyped field reads as an empty text, and a bad time reads as an invalid
// QDateTime; nothing here is refused.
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
    // A missing or unreadable file reads as holding no saves.
    if (!in.open(QIODevice::ReadOnly))
        return {};
    // A file that is no list (cut short by a crash) holds nothing to find out.
    const QJsonArray saves = QJsonDocument::fromJson(in.readAll()).array();
    QList<Save> out;
    for (const QJsonValue &s : saves) {
        const Save save = fromJson(s.toObject());
        // An entry that is not an object, or has no commits, is dropped here.
        if (!save.commits.isEmpty())
            out << save;
    }
    return out;
}

namespace {

void keepOnly(const QList<Save> &saves)
{
    // An empty list removes the file rather than writing an empty array.
    if (saves.isEmpty()) {
        QFile::remove(file());
        return;
    }
    QJsonArray list;
    for (const Save &save : saves)
        list.append(toJson(save));
    // When the folder cannot be made or the file cannot be opened, this returns without a word and
    // the file stays as it was.
    if (!FileModes::makeFolder(QFileInfo(file()).absolutePath()))
        return;
    // Written whole or not at all, readable by its owner alone: the server's
    // address is in it.
    QSaveFile out(file());
    if (!out.open(QIODevice::WriteOnly))
        return;
    out.write(QJsonDocument(list).toJson());
    // Only a committed file has its mode set.
    if (out.commit())
        FileModes::settle(file());
}

// A save is known by the key of its first commit.
bool same(const Save &a, const Save &b)
{
    // Both saves need a commit, and their first commits must match on key and on server; a save
    // with no commits matches nothing.
    return !a.commits.isEmpty() && !b.commits.isEmpty() && a.commits.constFirst().key == b.commits.constFirst().key
           && a.commits.constFirst().where == b.commits.constFirst().where;
}

// An empty list gives No. For Yes then No the result is Yes; for No then No it is No; for Yes then
// Unknown it is Unknown, and later commits are never asked.
Db::Stored combined(const QList<Db::UnsureCommit> &commits, const std::function<Db::Stored(const Db::UnsureCommit &)> &ask)
{
    bool stored = false;
    for (const Db::UnsureCommit &commit : commits) {
        switch (ask(commit)) {
        case Db::Stored::Unknown: return Db::Stored::Unknown;
        case Db::Stored::Yes: stored = true; break;
        case Db::Stored::No: break;
        }
    }
    return stored ? Db::Stored::Yes : Db::Stored::No;
}

} // namespace

void keep(const Save &save)
{
    QList<Save> saves = all();
    // Nothing checks for the same save twice, so keeping one again stores it twice.
    saves << save;
    keepOnly(saves);
}

void forget(const QList<Save> &saves)
{
    QList<Save> kept = all();
    // Every kept save that matches one of `saves` goes, so saves kept after the caller read the
    // list remain.
    kept.removeIf([&](const Save &s) { return std::any_of(saves.begin(), saves.end(), [&](const Save &f) { return same(s, f); }); });
    keepOnly(kept);
}

Db::Stored findOut(const QList<Db::UnsureCommit> &commits, QString *why)
{
    return combined(commits, [why](const Db::UnsureCommit &commit) { return Db::findOut(commit, why); });
}

Db::Stored findOutAside(const QList<Db::UnsureCommit> &commits)
{
    return combined(commits, [](const Db::UnsureCommit &commit) {
        // Only a server's commit can be in doubt.
        const auto address = ServerAddress::parse(commit.where);
        // A commit without a server address or a key is Unknown, and no server is asked.
        if (!address || commit.key.isEmpty())
            return Db::Stored::Unknown;
        QSqlError why;
        // A session is opened for each commit; when one cannot be opened, that commit is Unknown
        // and the error is dropped.
        const auto session = Db::ServerSession::open(*address, &why);
        return session ? CommitKeys::ask(*session, commit.key, &why) : Db::Stored::Unknown;
    });
}

} // namespace SavesInDoubt
