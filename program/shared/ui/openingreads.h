#pragma once

#include <QList>

#include <functional>
#include <initializer_list>

class QWidget;

// The one road by which every window reads what it shows at its opening:
// the registry makes each window (its constructor reads) while it watches
// every read (Db::ReadWatch). When one fails, or the database cannot be
// opened, the window says so once ("读取数据失败：…"), its save buttons go off
// and stay off, so that it never stores over stored values what it never
// read (a list it could not fill, a record it could not load, settings it
// would show as defaults), and it is marked: chosen again, it is closed and
// made anew, reading again.
namespace OpeningReads {

// What every window the registry makes declares (WindowRegistry refuses to
// build one that does not).
class Window
{
public:
    virtual ~Window() = default;
    // The buttons that store what the window shows or was given: 保存, and a
    // list's 新建, 修改 and 删除. None for a window that stores nothing.
    virtual QList<QWidget *> saveButtons() const = 0;
    // Whether the window says itself, in its own words, why it cannot read
    // what it opens on (the login says where it looked and how to mend it);
    // the road then says nothing more.
    virtual bool saysItsOpeningTrouble() const { return false; }
};

// A window as made: the widget and what it declares.
struct Made
{
    QWidget *widget = nullptr;
    Window *window = nullptr;
};

// Makes a window by `create`, its reads at opening watched, and goes the
// road when one failed.
QWidget *make(const std::function<Made()> &create);

// Whether the reads of the window's opening failed.
bool failed(const QWidget *window);

// A read of the window's opening done away from its thread failed, and was
// said: the window goes the road as one whose reads failed as it was made
// (its save buttons off, made anew when chosen again).
void failedAside(QWidget *window);

// A read of the window being made failed in a way no statement shows (what
// it read could not be taken): `why` ("读取数据失败：…") goes the road as a
// statement's failure does. A window made outside the registry says it.
void readFailed(QWidget *window, const QString &why);

// The children of `window` of those names, as saveButtons() gives them.
QList<QWidget *> named(const QWidget *window, std::initializer_list<const char *> names);

} // namespace OpeningReads
