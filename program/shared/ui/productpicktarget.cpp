/*
 * Keeps the asking dialog in the shared app state and its line in its SelIndex box, then opens the
 * product list; current() returns that dialog only while it is visible.
 */
#include "productpicktarget.h"

#include "openers.h"

#include "shared/data/state/appstate.h"

#include <QLineEdit>
#include <QWidget>

void ProductPickTarget::ask(QWidget *dialog, int line)
{
    appState().ProductPickTarget = dialog;
    if (auto *selIndex = dialog->findChild<QLineEdit *>(QStringLiteral("SelIndex")))
        selIndex->setText(QString::number(line));
    Openers::run(QStringLiteral("productmgr"));
}

ProductPickTarget *ProductPickTarget::current()
{
    QObject *target = appState().ProductPickTarget.data();
    // A closed dialog waits for deletion hidden; it takes nothing any more.
    const auto *window = qobject_cast<const QWidget *>(target);
    if (!window || !window->isVisible())
        return nullptr;
    // Also null when the window does not implement this interface.
    return dynamic_cast<ProductPickTarget *>(target);
}
