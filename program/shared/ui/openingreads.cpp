#include "openingreads.h"

#include "messages.h"

#include "shared/data/sessions/readwatch.h"

#include <QEvent>
#include <QWidget>

namespace OpeningReads {

namespace {

const char failedProperty[] = "clhyOpeningReadFailed";

// Keeps the save buttons of a window whose opening reads failed off, also
// when the window turns one on again (after a gateway call, by the rights).
class KeptOff final : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::EnabledChange) {
            auto *button = static_cast<QWidget *>(watched);
            if (button->isEnabled())
                button->setEnabled(false);
        }
        return false;
    }
};

// Marks the window as one whose opening reads failed, its save buttons off
// for good.
void markFailed(const Made &made)
{
    made.widget->setProperty(failedProperty, true);
    auto *keeper = new KeptOff(made.widget);
    for (QWidget *button : made.window->saveButtons()) {
        button->setEnabled(false);
        button->installEventFilter(keeper);
    }
}

} // namespace

QWidget *make(const std::function<Made()> &create)
{
    const int said = Messages::readFailuresSaid();
    Made made;
    QString failure;
    {
        Db::ReadWatch watch;
        made = create();
        failure = watch.failure();
    }
    if (!made.widget || failure.isEmpty())
        return made.widget;
    markFailed(made);
    // Once: a window that said it itself (a list that says why it is empty
    // whenever it is read) is not told again.
    if (!made.window->saysItsOpeningTrouble() && Messages::readFailuresSaid() == said)
        Messages::critical(made.widget, failure, made.widget->windowTitle());
    return made.widget;
}

void readFailed(QWidget *window, const QString &why)
{
    if (!Db::ReadWatch::failedWith(why))
        Messages::critical(window, why, window->windowTitle());
}

void failedAside(QWidget *window)
{
    auto *declared = dynamic_cast<Window *>(window);
    if (declared && !failed(window))
        markFailed({window, declared});
}

bool failed(const QWidget *window)
{
    return window && window->property(failedProperty).toBool();
}

QList<QWidget *> named(const QWidget *window, std::initializer_list<const char *> names)
{
    QList<QWidget *> found;
    for (const char *name : names) {
        if (auto *w = window->findChild<QWidget *>(QLatin1String(name)))
            found << w;
    }
    return found;
}

} // namespace OpeningReads
