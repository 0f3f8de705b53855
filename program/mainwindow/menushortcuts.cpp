#include "menushortcuts.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenuBar>

namespace {

// The enabled menu item whose shortcut the key is, or null.
QAction *itemFor(const QMenuBar *menus, const QKeyEvent *key)
{
    const QKeySequence pressed(key->keyCombination());
    for (QAction *item : menus->findChildren<QAction *>()) {
        if (item->isEnabled() && !item->shortcut().isEmpty() && item->shortcut() == pressed)
            return item;
    }
    return nullptr;
}

} // namespace

MenuShortcuts::MenuShortcuts(QMenuBar *menus, const QList<QWidget *> &lists)
    : QObject(menus)
    , m_menus(menus)
{
    for (QWidget *list : lists)
        list->installEventFilter(this);
}

bool MenuShortcuts::eventFilter(QObject *watched, QEvent *event)
{
    // The key is taken from the shortcut machinery, where a list's own
    // shortcut on it would make both fail, and given to the menu item here.
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (QAction *item = itemFor(m_menus, key)) {
            key->accept();
            if (event->type() == QEvent::KeyPress)
                item->trigger();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
