/*
 * Routes the key presses, mouse moves and mouse presses aimed at a visible QMenu to one
 * IMenuMessageFilter, through a single filter object on the application. Installing removes any
 * earlier filter first, and removing deletes it. A tracker that is destroyed while it is the
 * current one takes the filter off with it.
 */
#include "menufilter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMenu>

namespace {

class PopupFilter : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

struct State
{
    IMenuMessageFilter *tracker = nullptr; // kept after removal, as the last one installed
    PopupFilter *filter = nullptr;
};

State &state()
{
    // The state is allocated once and never deleted, so it outlives static destruction and can
    // still be read from destructors that run at exit.
    static State *s = new State;
    return *s;
}

bool PopupFilter::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
        break;
    default:
        return false;
    }
    auto *menu = qobject_cast<QMenu *>(watched);
    IMenuMessageFilter *tracker = state().tracker;
    if (!menu || !menu->isVisible() || !tracker)
        return false;
    return tracker->FilterMenuMessage(menu, event);
}

} // namespace

IMenuMessageFilter::~IMenuMessageFilter()
{
    if (state().tracker == this) {
        MenuFilter::RemoveMenuFilter();
        state().tracker = nullptr;
    }
}

namespace MenuFilter {

void InstallMenuFilter(IMenuMessageFilter *tracker)
{
    // Removing first keeps at most one filter on the application. Without a QCoreApplication the
    // tracker is stored but no filter is made, so installed() stays false.
    RemoveMenuFilter();
    State &s = state();
    s.tracker = tracker;
    if (QCoreApplication::instance()) {
        s.filter = new PopupFilter;
        QCoreApplication::instance()->installEventFilter(s.filter);
    }
}

void RemoveMenuFilter()
{
    State &s = state();
    if (!s.filter)
        return;
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(s.filter);
    delete s.filter;
    s.filter = nullptr;
}

bool installed()
{
    return state().filter != nullptr;
}

} // namespace MenuFilter
