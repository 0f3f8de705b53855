#include "unsuresave.h"

#include "messages.h"

namespace UnsureSave {

namespace {

const QString kept = QStringLiteral("unsureSave");

} // namespace

Pending::Pending(QWidget *window)
    : QObject(window)
{
    setObjectName(kept);
}

Pending *Pending::of(QWidget *window)
{
    return window->findChild<Pending *>(kept, Qt::FindDirectChildrenOnly);
}

void Pending::keep(QWidget *window, const QList<Db::UnsureCommit> &commits, std::any outcome)
{
    Pending *pending = of(window);
    if (!pending)
        pending = new Pending(window);
    pending->m_commits = commits;
    pending->m_outcome = std::move(outcome);
}

Db::Stored Pending::findOut(QString *why) const
{
    bool stored = false;
    for (const Db::UnsureCommit &commit : m_commits) {
        switch (Db::findOut(commit, why)) {
        case Db::Stored::Unknown: return Db::Stored::Unknown;
        case Db::Stored::Yes: stored = true; break;
        case Db::Stored::No: break;
        }
    }
    return stored ? Db::Stored::Yes : Db::Stored::No;
}

void sayUnknown(QWidget *window, const QString &reason)
{
    Messages::critical(window,
                       QStringLiteral("保存结果未知：") + reason
                           + QStringLiteral("。这次保存可能已经存入，也可能没有。请不要关闭窗口，等网络恢复后在本窗口再点一次同一个按钮："
                                            "程序会先查明结果，已经存入的不会再存一次。"),
                       Messages::programTitle());
}

} // namespace UnsureSave
