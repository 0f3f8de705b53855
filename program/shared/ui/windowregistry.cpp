#include "windowregistry.h"

#include <QApplication>
#include <QPointer>

namespace WindowRegistry {

static const char managedProperty[] = "clhyRegisteredWindow";
static const char extraProperty[] = "clhyExtraWindow";

namespace Detail {

QWidget *find(const char *className)
{
    const QString name = QLatin1String(className);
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

QWidget *load(const char *className, const std::function<OpeningReads::Made()> &create)
{
    if (QWidget *w = find(className)) {
        if (!OpeningReads::failed(w))
            return w;
        // Chosen again after its opening reads failed: made anew, it reads again.
        w->close();
        if (find(className) == w)
            return w;
    }
    QWidget *w = OpeningReads::make(create);
    if (!w)
        return nullptr;
    w->setObjectName(QLatin1String(className));
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setProperty(managedProperty, true);
    return w;
}

QWidget *loadExtra(const char *className, const std::function<OpeningReads::Made()> &create)
{
    QWidget *w = OpeningReads::make(create);
    w->setObjectName(QLatin1String(className));
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setProperty(extraProperty, true);
    return w;
}

void show(QWidget *w)
{
    if (!w)
        return;
    if (w->isMinimized())
        w->showNormal();
    else
        w->show();
    w->raise();
    w->activateWindow();
}

} // namespace Detail

void closeAll()
{
    // Closing one window may end others (the main window closes every other
    // one, a box it shows meanwhile lets deletions happen).
    QList<QPointer<QWidget>> widgets;
    for (QWidget *w : QApplication::topLevelWidgets())
        widgets << w;
    for (QWidget *w : std::as_const(widgets)) {
        if (!w)
            continue;
        const bool known = w->property(managedProperty).toBool() || w->property(extraProperty).toBool();
        if (known && w->testAttribute(Qt::WA_DeleteOnClose))
            w->close();
    }
}

} // namespace WindowRegistry
