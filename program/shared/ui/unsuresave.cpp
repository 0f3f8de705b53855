#include "unsuresave.h"

#include "messages.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace UnsureSave {

namespace {

const QString kept = QStringLiteral("unsureSave");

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
    if (pending->m_locked.isEmpty())
        pending->m_locked = lockInput(window);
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

} // namespace UnsureSave
