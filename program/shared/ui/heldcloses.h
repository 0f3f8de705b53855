#pragma once

#include <QEvent>
#include <QObject>

// While installed on the application, a window closed by the operator (its
// close box) stays open: the window thread waits for something that the
// window may have started, and the close is for after.
class HeldCloses final : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Close && event->spontaneous() && watched->isWidgetType()) {
            event->ignore();
            return true;
        }
        return false;
    }
};
