#include "unsuresave.h"

#include "messages.h"

#include "shared/data/aside/asidework.h"
#include "shared/data/values/clock.h"
#include "shared/data/values/conversions.h"
#include "shared/data/saves/savesindoubt.h"
#include "shared/data/sessions/serverwait.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace UnsureSave {

namespace {

const QString kept = QStringLiteral("unsureSave");

// How often the saves closed in doubt are asked about again.
constexpr int followUpSeconds = 30;

// What the operator can change in `window`, as text, box by box in a fixed
// order (lines added or removed show too).
QStringList inputOf(QWidget *window)
{
    QStringList input;
    const auto widgets = window->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        if (auto *line = qobject_cast<QLineEdit *>(w))
            input << line->text();
        else if (auto *plain = qobject_cast<QPlainTextEdit *>(w))
            input << plain->toPlainText();
        else if (auto *rich = qobject_cast<QTextEdit *>(w))
            input << rich->toPlainText();
        else if (auto *spin = qobject_cast<QAbstractSpinBox *>(w))
            input << spin->text();
        else if (auto *combo = qobject_cast<QComboBox *>(w))
            input << combo->currentText();
        else if (auto *button = qobject_cast<QAbstractButton *>(w); button && button->isCheckable())
            input << QString::number(button->isChecked());
        else
            continue;
        input.last().prepend(w->objectName() + QLatin1Char('='));
    }
    return input;
}

// Boxes take a read-only state, choices (lists, ticks) are disabled; the
// buttons stay, so that the same 保存 can find out.
bool readOnlyKind(QWidget *w)
{
    return qobject_cast<QLineEdit *>(w) || qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QTextEdit *>(w)
           || qobject_cast<QAbstractSpinBox *>(w);
}

bool isReadOnly(QWidget *w)
{
    if (auto *line = qobject_cast<QLineEdit *>(w))
        return line->isReadOnly();
    if (auto *plain = qobject_cast<QPlainTextEdit *>(w))
        return plain->isReadOnly();
    if (auto *rich = qobject_cast<QTextEdit *>(w))
        return rich->isReadOnly();
    return qobject_cast<QAbstractSpinBox *>(w)->isReadOnly();
}

void setReadOnly(QWidget *w, bool on)
{
    if (auto *line = qobject_cast<QLineEdit *>(w))
        line->setReadOnly(on);
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(w))
        plain->setReadOnly(on);
    else if (auto *rich = qobject_cast<QTextEdit *>(w))
        rich->setReadOnly(on);
    else
        qobject_cast<QAbstractSpinBox *>(w)->setReadOnly(on);
}

bool isChoice(QWidget *w)
{
    auto *button = qobject_cast<QAbstractButton *>(w);
    return qobject_cast<QComboBox *>(w) || (button && button->isCheckable());
}

// Locks what the operator can change in `window`; the widgets it locked.
QList<QPointer<QWidget>> lockInput(QWidget *window)
{
    QList<QPointer<QWidget>> locked;
    const auto widgets = window->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        if (readOnlyKind(w) && !isReadOnly(w))
            setReadOnly(w, true);
        else if (isChoice(w) && w->isEnabled())
            w->setEnabled(false);
        else
            continue;
        locked << w;
    }
    return locked;
}

void unlock(const QList<QPointer<QWidget>> &locked)
{
    for (QWidget *w : locked) {
        if (!w)
            continue;
        if (readOnlyKind(w))
            setReadOnly(w, false);
        else
            w->setEnabled(true);
    }
}

} // namespace

Pending::Pending(QWidget *window)
    : QObject(window)
{
    setObjectName(kept);
}

Pending::~Pending()
{
    unlock(m_locked);
}

QWidget *Pending::window() const
{
    return static_cast<QWidget *>(parent());
}

bool Pending::inputChanged() const
{
    return inputOf(window()) != m_input;
}

bool Pending::askable() const
{
    for (const Db::UnsureCommit &commit : m_commits) {
        if (commit.key.isEmpty())
            return false;
    }
    return true;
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
    pending->m_input = inputOf(window);
    if (pending->m_locked.isEmpty()) {
        pending->m_locked = lockInput(window);
        window->installEventFilter(pending);
    }
}

Db::Stored Pending::findOut(QString *why) const
{
    return SavesInDoubt::findOut(m_commits, why);
}

bool Pending::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != parent() || event->type() != QEvent::Close)
        return false;
    // Kept before the question, so that it says what becomes of the outcome:
    // asked about and said once known, or, when it cannot be kept, never.
    const SavesInDoubt::Save save{window()->windowTitle(), Clock::now(), m_commits};
    QString damaged;
    const Result kept = SavesInDoubt::keep(save, &damaged);
    const bool closing = kept ? closeAsked(window()) : closeUnkeptAsked(window(), kept.error);
    sayDamaged(window(), damaged);
    if (kept && !closing) {
        // Kept open: its own next 保存 finds out.
        SavesInDoubt::forget({save}, &damaged);
        sayDamaged(window(), damaged);
    }
    if (!closing) {
        event->ignore();
        return true;
    }
    if (kept)
        followUpLater();
    return false;
}

bool closeWindowsInDoubt()
{
    QList<QPointer<QWidget>> inDoubt;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (Pending::of(w))
            inDoubt << w;
    }
    bool closed = true;
    for (QWidget *w : std::as_const(inDoubt)) {
        if (w && !w->close())
            closed = false;
    }
    return closed;
}

void sayUnknown(QWidget *window, const QString &reason, bool askable)
{
    const QString then = askable
        ? QStringLiteral("请不要关闭窗口，等网络恢复后在本窗口再点一次同一个按钮："
                         "程序会先查明结果，已经存入的不会再存一次。在此之前窗口里的内容不能修改。")
        : QStringLiteral("数据库里没有保存核对表 commitkeys，程序无法查明结果，本窗口不会再存一次。"
                         "请关闭本窗口，在列表里查看这次保存是否已经存入，没有存入的再重新录入。");
    Messages::critical(window,
                       QStringLiteral("保存结果未知：") + reason + QStringLiteral("。这次保存可能已经存入，也可能没有。") + then,
                       Messages::programTitle());
}

void sayChangeNotStored(QWidget *window)
{
    Messages::critical(window,
                       QStringLiteral("上次保存已经存入，存入的是当时窗口里的内容；之后窗口里的改动没有保存。"
                                      "请关闭本窗口，在列表里核对存入的记录，需要时再修改或重新录入。"),
                       Messages::programTitle());
}

bool closeAsked(QWidget *window)
{
    return Messages::askYesNo(window,
                              QStringLiteral("这个窗口上次保存的结果还不知道：可能已经存入，也可能没有。"
                                             "关闭后请先在列表里查看这次保存是否已经存入，不要直接重新录入；"
                                             "程序查明结果后（网络恢复后，或下次启动时）也会告诉您。确实要关闭吗？"),
                              window->windowTitle(), Messages::Icon::Question);
}

bool closeUnkeptAsked(QWidget *window, const QString &why)
{
    return Messages::askYesNo(window,
                              QStringLiteral("这个窗口上次保存的结果还不知道：可能已经存入，也可能没有；这个结果也无法记下（%1）。"
                                             "关闭后，程序不会再查明、也不会告诉您这次保存"
                                             "是否已经存入，请自己在列表里查看，没有存入的再重新录入；不关闭，等网络恢复后在本窗口"
                                             "再点一次同一个按钮，程序会先查明结果。确实要关闭吗？")
                                  .arg(why),
                              window->windowTitle(), Messages::Icon::Critical);
}

void sayDamaged(QWidget *window, const QString &damaged)
{
    // Once: the same file is found again while it cannot be set aside.
    static QStringList told;
    if (damaged.isEmpty() || told.contains(damaged))
        return;
    told << damaged;
    Messages::critical(window, damaged, QStringLiteral("保存结果"));
}

namespace {

QTimer *followUpTimer()
{
    static QPointer<QTimer> timer;
    if (!timer) {
        timer = new QTimer(qApp);
        timer->setInterval(followUpSeconds * 1000);
        QObject::connect(timer, &QTimer::timeout, [] { Db::ServerWait::afterWaits(timer, followUp); });
    }
    return timer;
}

struct Outcome
{
    SavesInDoubt::Save save;
    Db::Stored stored;
};

// Whether saves are being asked about now, off the window thread; the
// work that asks (its end would stop it).
bool asking = false;
std::shared_ptr<AsideWork> asker;

void sayOutcome(const Outcome &found)
{
    const QDateTime &closed = found.save.closed;
    const QString which = QStringLiteral("“%1”窗口 %2 关闭时结果未知的那次保存")
                              .arg(found.save.window, Convert::shortDate(closed.date()) + QLatin1Char(' ')
                                                          + closed.time().toString(QStringLiteral("HH:mm")));
    QString what;
    switch (found.stored) {
    case Db::Stored::Yes: what = QStringLiteral("已经存入，不必重新录入。"); break;
    case Db::Stored::No: what = QStringLiteral("没有存入，需要时请重新录入。"); break;
    case Db::Stored::Unknown:
        what = QStringLiteral("已经无法查明，请在列表里查看是否已经存入，没有存入的再重新录入。");
        break;
    }
    Messages::notice(nullptr, which + what, QStringLiteral("保存结果"));
}

// What the saves asked about turned out to be, back on the window thread.
void found(const QList<Outcome> &outcomes)
{
    asking = false;
    QList<SavesInDoubt::Save> done;
    for (const Outcome &o : outcomes)
        done << o.save;
    // Forgotten before anything is said: a box holds the program, and a
    // save found out is said once.
    QString damaged;
    SavesInDoubt::forget(done, &damaged);
    sayDamaged(nullptr, damaged);
    if (SavesInDoubt::all().isEmpty())
        followUpTimer()->stop();
    else
        followUpLater();
    for (const Outcome &o : outcomes)
        sayOutcome(o);
}

} // namespace

void followUp()
{
    if (asking)
        return;
    QString damaged;
    const QList<SavesInDoubt::Save> saves = SavesInDoubt::all(&damaged);
    sayDamaged(nullptr, damaged);
    if (saves.isEmpty())
        return;
    // Asked on sessions of their own, off the window thread: a server that
    // does not answer holds no window meanwhile.
    asking = true;
    const QDateTime now = Clock::now();
    asker = AsideWork::start<QList<Outcome>>(
        Db::Connection(),
        [saves, now](AsideWork::Control &) {
            QList<Outcome> outcomes;
            for (const SavesInDoubt::Save &save : saves) {
                const Db::Stored stored = SavesInDoubt::findOutAside(save.commits);
                // The server forgets the key that tells after a while: a save it
                // no longer knows cannot be called not stored.
                const bool tooOld = save.closed.daysTo(now) > SavesInDoubt::daysAnswerable;
                if (stored != Db::Stored::Unknown || tooOld)
                    outcomes.append({save, tooOld && stored == Db::Stored::No ? Db::Stored::Unknown : stored});
            }
            return outcomes;
        },
        qApp, found);
}

bool followingUp()
{
    return asking;
}

void followUpLater()
{
    QTimer *timer = followUpTimer();
    if (!timer->isActive())
        timer->start();
}

} // namespace UnsureSave
