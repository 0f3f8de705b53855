#pragma once

#include <QList>
#include <QObject>

class QMenuBar;
class QWidget;

// Keeps the menu bar's shortcuts for the menu while a list has the focus: a
// key that is the shortcut of an enabled menu item runs that item, whatever
// the list would make of it (Ctrl+A as select-all, Ctrl+C as copy, a
// shortcut of its own on the same keys).
class MenuShortcuts : public QObject
{
    Q_OBJECT
public:
    MenuShortcuts(QMenuBar *menus, const QList<QWidget *> &lists);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QMenuBar *m_menus;
};
