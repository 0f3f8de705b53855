/*
 * Drives Qt windows from tests by finding children by object name and acting on them as an
 * operator would. Each helper tries control types in a fixed order and takes the first match, so a
 * name shared by two kinds of control goes to the earlier one. The waiting helpers look for
 * WindowWork children: waitForWork keeps the event loop running until none runs, while takeWork
 * blocks on each running work and delivers only its queued calls. closeAllWindows then drains
 * deferred deletions so windows go before the test closes the database.
 */
#include "formdriver.h"

#include "shared/ui/windowregistry.h"
#include "shared/ui/windowwork.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QTextEdit>

#include <algorithm>

namespace Kit {

void type(QWidget *window, const QVariantMap &edits)
{
    // QVariantMap iterates in key order, so controls are filled alphabetically by name, not in the
    // order the test wrote them.
    for (auto it = edits.begin(); it != edits.end(); ++it) {
        const QString name = it.key();
        const QVariant value = it.value();
        if (auto *check = window->findChild<QCheckBox *>(name))
            check->setChecked(value.toBool());
        else if (auto *date = window->findChild<QDateEdit *>(name))
            date->setDate(value.toDate());
        else if (auto *line = window->findChild<QLineEdit *>(name))
            line->setText(value.toString());
        else if (auto *lines = window->findChild<QPlainTextEdit *>(name))
            lines->setPlainText(value.toString());
        else if (auto *rich = window->findChild<QTextEdit *>(name))
            rich->setPlainText(value.toString());
        else if (auto *list = window->findChild<QComboBox *>(name)) {
            // Editable combo boxes take free text; others select the matching item, and a text
            // matching no item gives index -1, which clears the selection.
            if (list->isEditable())
                list->setCurrentText(value.toString());
            else
                list->setCurrentIndex(list->findText(value.toString()));
        } else
            QFAIL(qPrintable(QStringLiteral("no control ") + name));
    }
}

QString textOf(const QWidget *window, const QString &name)
{
    // Same order of box types as type(), then labels and buttons, which can only be read here.
    if (auto *line = window->findChild<QLineEdit *>(name))
        return line->text();
    if (auto *lines = window->findChild<QPlainTextEdit *>(name))
        return lines->toPlainText();
    if (auto *rich = window->findChild<QTextEdit *>(name))
        return rich->toPlainText();
    if (auto *list = window->findChild<QComboBox *>(name))
        return list->currentText();
    if (auto *label = window->findChild<QLabel *>(name))
        return label->text();
    if (auto *button = window->findChild<QAbstractButton *>(name))
        return button->text();
    // A marker text instead of a test failure, so a test can compare against it to check a control
    // is absent.
    return QStringLiteral("<no control>");
}

void click(QWidget *window, const QString &name)
{
    // Buttons are clicked without mouse events; a disabled button ignores click().
    if (auto *button = window->findChild<QAbstractButton *>(name)) {
        button->click();
        return;
    }
    // Actions are triggered directly; a disabled action ignores trigger().
    if (auto *action = window->findChild<QAction *>(name)) {
        action->trigger();
        return;
    }
    // Any other widget, such as a clickable picture, gets a real left press and release at its
    // centre.
    if (auto *widget = window->findChild<QWidget *>(name)) {
        QTest::mouseClick(widget, Qt::LeftButton);
        return;
    }
    QFAIL(qPrintable(QStringLiteral("nothing to click named ") + name));
}

QStringList items(const QWidget *window, const QString &name)
{
    QStringList out;
    // A name of neither kind gives an empty list rather than failing.
    if (auto *box = window->findChild<QComboBox *>(name)) {
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
    } else if (auto *list = window->findChild<QListWidget *>(name)) {
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
    }
    return out;
}

bool waitForWork(QWidget *window, int timeoutMs)
{
    // The window may close once its work is done (a printout that could not read).
    const QPointer<QWidget> watched(window);
    // The QPointer becomes null once the window is deleted, which counts as no work running.
    const auto running = [watched] {
        if (!watched)
            return false;
        // Searched afresh on each check, so works created while waiting are waited for too.
        const QList<WindowWork *> works = watched->findChildren<WindowWork *>();
        return std::any_of(works.cbegin(), works.cend(), [](const WindowWork *w) { return w->isRunning(); });
    };
    QElapsedTimer clock;
    clock.start();
    // Polls every 5 ms; QTest::qWait runs events meanwhile so finished works can report back.
    while (running() && clock.elapsed() < timeoutMs)
        QTest::qWait(5);
    // Checked again after the loop, so work that ends right at the timeout still counts as done.
    return !running();
}

bool takeWork(QWidget *window)
{
    // No event loop runs here: each running work's last job is awaited, then only queued calls to
    // that work are delivered, so results arrive while other posted events wait.
    for (WindowWork *work : window->findChildren<WindowWork *>()) {
        if (!work->isRunning())
            continue;
        work->last()->waitForEnd();
        QCoreApplication::sendPostedEvents(work, QEvent::MetaCall);
    }
    // The list is fetched again, since a delivered result may have started new work, which makes
    // the answer false.
    const QList<WindowWork *> works = window->findChildren<WindowWork *>();
    return std::none_of(works.cbegin(), works.cend(), [](const WindowWork *w) { return w->isRunning(); });
}

void closeAllWindows()
{
    WindowRegistry::closeAll();
    // Deletion is deferred; let it happen while the database is still open.
    for (int i = 0; i < 3; ++i) {
        // Several rounds, so deletions posted while earlier ones ran, or by events processed in
        // between, are carried out as well.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
}

} // namespace Kit
