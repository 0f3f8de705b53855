#pragma once

#include "openingreads.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <type_traits>

// Every window exists at most once. Opening a window that is open brings it to
// the front as it is; asking whether a window is open never creates it.
// Windows are known by their class: open<frmCustAdd>(), find<frmCustAdd>().
// A window's object name is its class name; it is deleted when closed.
//
// Every window is made by the one road of the reads at opening
// (OpeningReads): a window whose opening reads failed says so and saves
// nothing; loaded or opened again, it is closed and made anew.
namespace WindowRegistry {

namespace Detail {
QWidget *find(const char *className);
QWidget *load(const char *className, const std::function<OpeningReads::Made()> &create);
QWidget *loadExtra(const char *className, const std::function<OpeningReads::Made()> &create);
void show(QWidget *window);

template<typename W>
OpeningReads::Made made()
{
    static_assert(std::is_base_of_v<OpeningReads::Window, W>,
                  "a window declares the buttons that store what it read (OpeningReads::Window)");
    W *w = new W();
    return {w, w};
}
} // namespace Detail

// The open (loaded, perhaps hidden) window of that class, or null.
template<typename W>
W *find()
{
    return static_cast<W *>(Detail::find(W::staticMetaObject.className()));
}

template<typename W>
bool isOpen()
{
    return find<W>() != nullptr;
}

// Open and shown on screen, not hidden.
template<typename W>
bool isShown()
{
    W *w = find<W>();
    return w && w->isVisible();
}

// The window, created when it is not open (or made anew when its opening
// reads failed), but not shown: windows that are loaded hidden.
template<typename W>
W *load()
{
    return static_cast<W *>(Detail::load(W::staticMetaObject.className(), &Detail::made<W>));
}

// Shows the open window, raised and activated, or creates it (its
// constructor loads it) and shows it.
template<typename W>
W *open()
{
    W *w = load<W>();
    Detail::show(w);
    return w;
}

// A further window of a class that otherwise exists once (the member window
// of each incoming call): always made anew, not shown. find<W>() never
// returns it; closeAll() closes it with the others.
template<typename W>
W *loadExtra()
{
    return static_cast<W *>(Detail::loadExtra(W::staticMetaObject.className(), &Detail::made<W>));
}

// Closes the window when it is open.
template<typename W>
void close()
{
    if (W *w = find<W>())
        w->close();
}

// Closes every window the registry knows (at the end of a test, or when the
// main window ends the program).
void closeAll();

} // namespace WindowRegistry
