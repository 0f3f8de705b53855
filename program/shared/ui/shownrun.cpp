/*
 * Keeps two asks as text: the one the current run started for and the one whose outcome shows.
 * start() calls began() before the work and shows() once it delivers. A watched box's change calls
 * boxChanged(), which stops a run for an older ask and empties an outcome of another. The work's
 * stopped signal clears the running ask.
 */
#include "shownrun.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

ShownRun::ShownRun(WindowWork *work, Asked asked, std::function<void()> empty)
    : QObject(work)
    , m_work(work)
    , m_asked(std::move(asked))
    , m_empty(std::move(empty))
{
    // Cleared so that a later box change does not take the stopped run as still under way.
    connect(m_work, &WindowWork::stopped, this, [this] { m_running.reset(); });
}

void ShownRun::watch(const QList<QWidget *> &boxes)
{
    for (QWidget *box : boxes) {
        // A box of any other type is not watched.
        if (auto *date = qobject_cast<QDateEdit *>(box))
            connect(date, &QDateEdit::dateChanged, this, &ShownRun::boxChanged);
        else if (auto *button = qobject_cast<QAbstractButton *>(box))
            connect(button, &QAbstractButton::toggled, this, &ShownRun::boxChanged);
        else if (auto *line = qobject_cast<QLineEdit *>(box))
            connect(line, &QLineEdit::textChanged, this, &ShownRun::boxChanged);
        else if (auto *combo = qobject_cast<QComboBox *>(box))
            connect(combo, &QComboBox::currentTextChanged, this, &ShownRun::boxChanged);
    }
}

QString ShownRun::askedBy(const QList<QWidget *> &boxes)
{
    QStringList values;
    for (const QWidget *box : boxes) {
        if (const auto *date = qobject_cast<const QDateEdit *>(box))
            values << date->date().toString(Qt::ISODate);
        else if (const auto *button = qobject_cast<const QAbstractButton *>(box))
            values << QString::number(int(button->isChecked()));
        else if (const auto *line = qobject_cast<const QLineEdit *>(box))
            values << line->text();
        else if (const auto *combo = qobject_cast<const QComboBox *>(box))
            values << combo->currentText();
    }
    // A line apiece: no typed text holds a line break.
    return values.join(QLatin1Char('\n'));
}

void ShownRun::empty()
{
    m_shown.reset();
    m_empty();
}

QString ShownRun::began()
{
    // What shows of the same ask may stay while the run works (and after it
    // fails); nothing of another.
    const QString asked = m_asked();
    // Example: the list shows range A and the boxes now ask B, so it empties before B's run; if
    // they ask A again, A's rows stay.
    if (!m_shown || *m_shown != asked)
        empty();
    m_running = asked;
    return asked;
}

bool ShownRun::shows(const QString &asked)
{
    // The run has delivered, so none is under way, whatever the answer.
    m_running.reset();
    if (asked != m_asked())
        return false;
    m_shown = asked;
    return true;
}

void ShownRun::boxChanged()
{
    const QString asked = m_asked();
    if (m_running && *m_running != asked)
        m_work->stop();
    if (m_shown && *m_shown != asked)
        empty();
}
