#include "shared/data/saves/savesindoubt.h"

#include "shared/data/values/clock.h"
#include "shared/data/saves/commitkeys.h"
#include "shared/data/sessions/database.h"
#include "shared/data/files/filemodes.h"
#include "shared/data/files/folders.h"
#include "shared/data/sessions/serveraddress.h"
#include "shared/data/sessions/serversession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <algorithm>
#include <functional>
#include <optional>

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

// A save as the program writes it: its window and when it was closed, and
// one or more commits each with its server, key and reason, all texts.
// Nothing, with what is wrong into `why`, for anything else: a list of
// another shape is never read as holding no save.
std::optional<Save> fromJson(const QJsonValue &value, int number, QString *why)
{
    const auto wrong = [&](const QString &part) {
        *why = part.isEmpty() ? QStringLiteral("第 %1 项不是程序记下的样子").arg(number)
                              : QStringLiteral("第 %1 项的 %2 不是程序记下的样子").arg(number).arg(part);
        return std::nullopt;
    };
    if (!value.isObject())
        return wrong({});
    const QJsonObject o = value.toObject();
    const QJsonValue window = o.value(QStringLiteral("window")), closed = o.value(QStringLiteral("closed")),
                     commits = o.value(QStringLiteral("commits"));
    Save save{window.toString(), QDateTime::fromString(closed.toString(), Qt::ISODate), {}};
    if (!window.isString())
        return wrong(QStringLiteral("window"));
    if (!save.closed.isValid())
        return wrong(QStringLiteral("closed"));
    if (!commits.isArray() || commits.toArray().isEmpty())
        return wrong(QStringLiteral("commits"));
    const QJsonArray list = commits.toArray();
    for (int i = 0; i < list.size(); ++i) {
        const QJsonObject commit = list.at(i).toObject();
        const QJsonValue where = commit.value(QStringLiteral("where")), key = commit.value(QStringLiteral("key")),
                         reason = commit.value(QStringLiteral("reason"));
        if (!list.at(i).isObject() || !where.isString() || !key.isString() || !reason.isString())
            return wrong(QStringLiteral("commits 第 %1 个").arg(i + 1));
        save.commits.append({where.toString(), key.toString(), reason.toString()});
    }
    return save;
}

// A name beside the file that no file holds yet, for a damaged one set aside.
QString asideName()
{
    const QFileInfo kept(file());
    const QString stamp = Clock::now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int n = 1;; ++n) {
        const QString name = kept.absolutePath() + QStringLiteral("/savesindoubt-damaged-") + stamp
                             + (n > 1 ? QStringLiteral("-%1").arg(n) : QString()) + QStringLiteral(".json");
        if (!QFileInfo::exists(name))
            return name;
    }
}

// What the file holds. One that does not read as the program wrote it
// (damaged, cut short by hand, unreadable) is set aside under a name of its
// own, never overwritten, and said into `damaged`; `stuck` tells whether it
// is still in the way (it could not be renamed).
QList<Save> load(QString *damaged, bool *stuck = nullptr)
{
    if (damaged)
        damaged->clear();
    if (stuck)
        *stuck = false;
    QFile in(file());
    // A folder in its place holds no list, and is not the program's to move:
    // a list cannot be written there, which keeping one says.
    if (!in.exists() || QFileInfo(file()).isDir())
        return {};
    QString why;
    QList<Save> out;
    if (!in.open(QIODevice::ReadOnly)) {
        why = in.errorString();
    } else {
        QJsonParseError error;
        const QJsonDocument read = QJsonDocument::fromJson(in.readAll(), &error);
        in.close();
        if (error.error != QJsonParseError::NoError)
            why = error.errorString();
        else if (!read.isArray())
            why = QStringLiteral("not a list");
        const QJsonArray saves = read.array();
        for (int i = 0; why.isEmpty() && i < saves.size(); ++i) {
            if (const auto save = fromJson(saves.at(i), i + 1, &why))
                out << *save;
        }
    }
    if (why.isEmpty())
        return out;
    const QString shown = QDir::toNativeSeparators(file());
    QString said = QStringLiteral("记下“保存结果未知”的文件 %1 已损坏，无法读取（%2）").arg(shown, why);
    const QString aside = asideName();
    if (in.rename(aside)) {
        said += QStringLiteral("，已改名为 %1 保留").arg(QDir::toNativeSeparators(aside));
    } else {
        if (stuck)
            *stuck = true;
        said += QStringLiteral("，也无法改名（%1）；在它移走之前，结果未知的保存都无法记下").arg(in.errorString());
    }
    if (damaged)
        *damaged = said + QStringLiteral("。其中记下的保存，程序无法再查明结果，也不会再告诉您："
                                     "请在列表里查看那几次保存是否已经存入，没有存入的再重新录入。");
    return {};
}

Result keepOnly(const QList<Save> &saves)
{
    if (saves.isEmpty()) {
        QFile::remove(file());
        return Result::done();
    }
    QJsonArray list;
    for (const Save &save : saves)
        list.append(toJson(save));
    const QString folder = QFileInfo(file()).absolutePath();
    if (!FileModes::makeFolder(folder))
        return Result::failed(Reason::noFolder(), QDir::toNativeSeparators(folder));
    // Written whole beside it, then renamed onto it: a cut write leaves the
    // doubts kept before as they were. Readable by its owner alone: the
    // server's address is in it.
    QSaveFile out(file());
    const QString cannot = QStringLiteral("无法写入 %1").arg(QDir::toNativeSeparators(file()));
    // Unbuffered, and each write checked: a full disk ends a write short,
    // which a buffered flush lets commit as if whole.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return Result::failed(cannot, QFileInfo(file()).isDir()
                                          ? QStringLiteral("那里是一个文件夹，请把它移走")
                                          : out.errorString());
    }
    const QByteArray text = QJsonDocument(list).toJson();
    for (qint64 written = 0; written < text.size();) {
        const qint64 step = out.write(text.constData() + written, text.size() - written);
        if (step <= 0)
            return Result::failed(cannot, out.errorString());
        written += step;
    }
    if (!out.commit())
        return Result::failed(cannot, out.errorString());
    FileModes::settle(file());
    return Result::done();
}

// A save is known by the key of its first commit.
bool same(const Save &a, const Save &b)
{
    return !a.commits.isEmpty() && !b.commits.isEmpty() && a.commits.constFirst().key == b.commits.constFirst().key
           && a.commits.constFirst().where == b.commits.constFirst().where;
}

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

QList<Save> all(QString *damaged)
{
    return load(damaged);
}

Result keep(const Save &save, QString *damaged)
{
    bool stuck = false;
    QList<Save> saves = load(damaged, &stuck);
    if (stuck)
        return Result::failed(QStringLiteral("无法写入 %1").arg(QDir::toNativeSeparators(file())),
                              QStringLiteral("文件已损坏"));
    saves << save;
    return keepOnly(saves);
}

void forget(const QList<Save> &saves, QString *damaged)
{
    bool stuck = false;
    QList<Save> kept = load(damaged, &stuck);
    if (stuck)
        return;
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
        if (!address || commit.key.isEmpty())
            return Db::Stored::Unknown;
        QSqlError why;
        const auto session = Db::ServerSession::open(*address, &why);
        return session ? CommitKeys::ask(*session, commit.key, &why) : Db::Stored::Unknown;
    });
}

} // namespace SavesInDoubt
