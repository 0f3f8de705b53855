/*
 * Builds the window menu afresh on the stack for each call and tags each action with its system
 * command through setData. The menu is shown modally through PopupMenu::track as a system menu, so
 * the owner receives the menu-loop messages with systemMenu set.
 */
#include "windowmenu.h"

#include "nccalcsize.h"
#include "windowmessages.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

namespace WindowMenu {

int exec(QWidget *window, Qt::WindowFlags style, const QPoint &globalPoint)
{
    QMenu menu(window);
    menu.setObjectName(QStringLiteral("windowMenu"));
    const bool maximised = window->isMaximized();
    const bool minimised = window->isMinimized();
    const auto add = [&menu](const QString &text, int command, bool enabled) {
        QAction *action = menu.addAction(text);
        action->setData(command);
        action->setEnabled(enabled);
    };
    // Restore is offered only when the window is maximised or minimised. Minimise and maximise
    // also need their button hint and are offered only when the window is not already in that
    // state.
    add(QStringLiteral("还原(&R)"), cNCCalcSize::SC_RESTORE, maximised || minimised);
    add(QStringLiteral("最小化(&N)"), cNCCalcSize::SC_MINIMIZE, bool(style & Qt::WindowMinimizeButtonHint) && !minimised);
    add(QStringLiteral("最大化(&X)"), cNCCalcSize::SC_MAXIMIZE, bool(style & Qt::WindowMaximizeButtonHint) && !maximised);
    menu.addSeparator();
    add(QStringLiteral("关闭(&C)\tAlt+F4"), cNCCalcSize::SC_CLOSE, true);
    const QAction *chosen = PopupMenu::track(&menu, globalPoint, window, true);
    // A menu closed without a choice gives 0.
    return chosen ? chosen->data().toInt() : 0;
}

} // namespace WindowMenu
