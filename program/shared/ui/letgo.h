#pragma once

#include <QThreadPool>

#include <utility>

// Lets what a window showed (a report's rows, a table's text, a chart's
// groups) go away from the window's thread: freeing a million rows holds a
// thread about as long as making them.
template<typename T>
void letGo(T gone)
{
    QThreadPool::globalInstance()->start([gone = std::move(gone)] {});
}
