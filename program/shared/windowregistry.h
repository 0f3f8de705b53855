#pragma once

#include <QString>
#include <QWidget>
#include <functional>

// Every window exists at most once. Opening a window that is open brings it to
// the front as it is; asking whether a window is open never creates it.
// Windows are known by their object name ("frmCustAdd", "frmMain", ...) and are
// deleted when closed.
namespace WindowRegistry {

// The open (loaded, perhaps hidden) window of that name, or null.
QWidget *find(const QString &name);

template<typename W>
W *find(const QString &name = W::staticMetaObject.className())
{
    return qobject_cast<W *>(find(name));
}

bool isOpen(const QString &name);
// Open and shown on screen, not hidden.
bool isShown(const QString &name);

// The window of that name, created with `create` when it is not open, but not
// shown: windows that are loaded hidden.
QWidget *load(const QString &name, const std::function<QWidget *()> &create);

// Shows the open window of that name, raised and activated, or creates it with
// `create` (whose constructor loads it) and shows it.
QWidget *open(const QString &name, const std::function<QWidget *()> &create);

template<typename W>
W *open(const QString &name = W::staticMetaObject.className())
{
    return qobject_cast<W *>(open(name, [] { return new W(); }));
}

// Closes the window of that name when it is open.
void close(const QString &name);

} // namespace WindowRegistry
