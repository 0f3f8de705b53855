#pragma once

#include "shared/data/sessions/database.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <any>

// A window's save on a server whose commit went out and whose answer was
// lost, and whose outcome the server could not tell at once. The window says
// "保存结果未知：…" and keeps its input, which cannot be edited meanwhile; its
// next 保存 first finds out, before anything else: stored, the window goes on
// as after that save's success (its number, its closing), writing nothing;
// not stored, it saves. One click never stores twice, and what the window
// confirms is what is stored: input that changed all the same (a pick, a
// handed-over member) is said not to be stored, and the window stays open.
// Closed meanwhile (关闭 or the close box), the window asks first; closed
// all the same, what became of its save is found out later, and said. A save
// that cannot be kept for that (the file of doubts cannot be written) is said
// by the question itself, which then promises nothing.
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
    ~Pending() override;

    // The window's close: asked first (closeAsked()); closed, its save is
    // followed up (followUpLater()).
    bool eventFilter(QObject *watched, QEvent *event) override;

    // The one `window` keeps, or null.
    static Pending *of(QWidget *window);
    static void keep(QWidget *window, const QList<Db::UnsureCommit> &commits, std::any outcome);

    // Stored when every commit is; unknown while any is; else not stored
    // (a save stored in part is taken as stored: its next 保存 writes nothing).
    Db::Stored findOut(QString *why) const;
    const std::any &outcome() const { return m_outcome; }
    // Whether the window's input differs from what it held at that save.
    bool inputChanged() const;
    // Whether the outcome can be asked about at all (a key was written).
    bool askable() const;

private:
    explicit Pending(QWidget *window);
    QWidget *window() const;
    QList<Db::UnsureCommit> m_commits;
    std::any m_outcome;
    QStringList m_input;
    QList<QPointer<QWidget>> m_locked;
};

// "保存结果未知：", the reason, and what the operator does now, in a box on
// `window`: click again once the network is back, or, when the outcome can
// never be asked about, look in the list.
void sayUnknown(QWidget *window, const QString &reason, bool askable = true);
// The earlier save was stored, and the input changed since was not.
void sayChangeNotStored(QWidget *window);

// Asks, before a window whose save is in doubt closes, whether it closes all
// the same: the save may be stored already, and how to check; what became
// of it will be said. True for yes.
bool closeAsked(QWidget *window);
// Asks in its place when the save cannot be kept to be followed up (`why`):
// closed, nothing will say what became of it, and the owner checks the list
// himself; kept open, its next 保存 still finds out. True for closing.
bool closeUnkeptAsked(QWidget *window, const QString &why);
// Says what SavesInDoubt found of a damaged file of doubts, once.
void sayDamaged(QWidget *window, const QString &damaged);

// Closes every window whose save is in doubt, each asking first (the
// program's end asks them before anything else); false when one stays open.
bool closeWindowsInDoubt();

// Finds out what became of the saves whose window was closed in doubt
// (SavesInDoubt), asked on sessions of their own off the window thread, and
// says each outcome found once it is in: at the login (the next start) and
// then every little while, as long as any is open.
void followUp();
// The same in a little while, and again until none is open.
void followUpLater();
// Whether a follow-up is asking now.
bool followingUp();

// What became of the window's save whose outcome was open, found out first
// at its next 保存, before anything of a new save (a question, a file
// copied): none was open, or it was not stored (the window saves anew); it
// was stored (`outcome` is what it gave, nothing more is written); or it is
// still open, or the input changed since (said so; the window stops there).
enum class Earlier { None, Stored, Open };

template <typename Outcome>
Earlier findOutEarlier(QWidget *window, Outcome &outcome)
{
    Pending *pending = Pending::of(window);
    if (!pending)
        return Earlier::None;
    QString why;
    switch (pending->findOut(&why)) {
    case Db::Stored::Unknown: sayUnknown(window, why, pending->askable()); return Earlier::Open;
    case Db::Stored::Yes:
        if (pending->inputChanged()) {
            sayChangeNotStored(window);
            return Earlier::Open;
        }
        outcome = std::any_cast<Outcome>(pending->outcome());
        delete pending;
        return Earlier::Stored;
    case Db::Stored::No: break;
    }
    delete pending;
    return Earlier::None;
}

// Runs `save` for `window` and gives what it gave in `outcome`: true when
// the window goes on with it as always. An earlier save of the window whose
// outcome was open is found out first (findOutEarlier): stored, `outcome`
// is what that save gave and nothing is written. False, having said so,
// while the outcome is open; the window stops there.
template <typename Outcome, typename Save>
bool run(QWidget *window, Outcome &outcome, Save save)
{
    switch (findOutEarlier(window, outcome)) {
    case Earlier::Stored: return true;
    case Earlier::Open: return false;
    case Earlier::None: break;
    }
    Db::UnsureCommits unsure;
    outcome = save();
    if (unsure.commits().isEmpty())
        return true;
    Pending::keep(window, unsure.commits(), outcome);
    sayUnknown(window, unsure.commits().constFirst().reason, Pending::of(window)->askable());
    return false;
}

} // namespace UnsureSave
