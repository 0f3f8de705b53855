/*
 * Keeps each window at most once, found by object name among the application's top-level widgets
 * and marked by a property. load() makes a window only when find() sees none, then names it, marks
 * it and has it deleted on close; open() then shows it, restoring a minimized one, and raises and
 * activates it.
 */
#include "windowregistry.h"

#include <QApplication>

namespace WindowRegistry {

static const char managedProperty[] = "clhyRegisteredWindow";

QWidget *find(const QString &name)
{
    const auto widgets = QApplication::topLevelWidgets();
    for (QWidget *w : widgets) {
        // Qt clears WA_DeleteOnClose once a window has been closed and waits
        // for deletion: such a window counts as closed.
        if (w->objectName() == name && w->property(managedProperty).toBool()
            && w->testAttribute(Qt::WA_DeleteOnClose))
            return w;
    }
    return nullptr;
}

bool isOpen(const QString &name)
{
    return find(name) != nullptr;
}

bool isShown(const QString &name)
{
    QWidget *w = find(name);
    return w && w->isVisible();
}

QWidget *load(const QString &name, const std::function<QWidget *()> &create)
{
    if (QWidget *w = find(name))
        return w;
    QWidget *w = create();
    // A null from create returns null with nothing registered.
    if (!w)
        return nullptr;
    w->setObjectName(name);
    w->setAttribute(Qt::WA_DeleteOnClose);
    // find() ignores any window without this mark.
    w->setProperty(managedProperty, true);
    return w;
}

QWidget *open(const QString &name, const std::function<QWidget *()> &create)
{
    QWidget *w = load(name, create);
    if (!w)
        return nullptr;
    if (w->isMinimized())
        w->showNormal();
    else
        w->show();
    w->raise();
    w->activateWindow();
    return w;
}

void close(const QString &name)
{
    if (QWidget *w = find(name))
        w->close();
}

} // namespace WindowRegistry
