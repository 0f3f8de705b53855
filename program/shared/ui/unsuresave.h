#pragma once

#include "shared/data/database.h"

#include <QList>
#include <QObject>
#include <QWidget>

#include <any>

// A window's save on a server whose commit went out and whose answer was
// lost, and whose outcome the server could not tell at once. The window says
// "保存结果未知：…" and keeps its input; its next 保存 first finds out: stored,
// the window goes on as after that save's success (its number, its closing),
// writing nothing; not stored, it saves. One click never stores twice.
//
//     SaleSaved saved;
//     if (!UnsureSave::run(this, saved, [&] { return SaleRecord::save(db, entry, ...); }))
//         return;
namespace UnsureSave {

// What a window keeps of a save whose outcome is unknown: the commits to ask
// about, and what the save gave as if they were stored.
class Pending final : public QObject
{
public:
    // The one `window` keeps, or null.
    static Pending *of(QWidget *window);
    static void keep(QWidget *window, const QList<Db::UnsureCommit> &commits, std::any outcome);

    // Stored when every commit is; unknown while any is; else not stored
    // (a save stored in part is taken as stored: its next 保存 writes nothing).
    Db::Stored findOut(QString *why) const;
    const std::any &outcome() const { return m_outcome; }

private:
    explicit Pending(QWidget *window);
    QList<Db::UnsureCommit> m_commits;
    std::any m_outcome;
};

// "保存结果未知：", the reason, and what the operator does now, in a box on `window`.
void sayUnknown(QWidget *window, const QString &reason);

// Runs `save` for `window` and gives what it gave in `outcome`: true when
// the window goes on with it as always. After a save of the window whose
// outcome was unknown, that is found out first: stored, `outcome` is what
// that save gave and nothing is written; not stored, `save` runs. False,
// having said so, while the outcome is unknown; the window stops there.
template <typename Outcome, typename Save>
bool run(QWidget *window, Outcome &outcome, Save save)
{
    if (Pending *pending = Pending::of(window)) {
        QString why;
        switch (pending->findOut(&why)) {
        case Db::Stored::Unknown: sayUnknown(window, why); return false;
        case Db::Stored::Yes:
            outcome = std::any_cast<Outcome>(pending->outcome());
            delete pending;
            return true;
        case Db::Stored::No: delete pending; break;
        }
    }
    Db::UnsureCommits unsure;
    outcome = save();
    if (unsure.commits().isEmpty())
        return true;
    Pending::keep(window, unsure.commits(), outcome);
    sayUnknown(window, unsure.commits().constFirst().reason);
    return false;
}

} // namespace UnsureSave
