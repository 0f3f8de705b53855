#pragma once

#include "shared/ui/preparationwindow.h"

#include <QApplication>

// Counts, while it lives, the paints of the window that shows the database
// being prepared (a first start's index builds).
class PreparationPaints final : public QObject
{
public:
    PreparationPaints() { qApp->installEventFilter(this); }
    ~PreparationPaints() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && qobject_cast<PreparationWindow *>(watched))
            ++count;
        return false;
    }
    int count = 0;

    // The window shown now; null when none is.
    static PreparationWindow *shown()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *p = qobject_cast<PreparationWindow *>(w); p && p->isVisible())
                return p;
        }
        return nullptr;
    }
};
