#pragma once

class QEvent;
class QObject;

// What sees the keys and the mouse of an open pop-up menu.
class IMenuMessageFilter
{
public:
    // A filter that goes away is removed.
    virtual ~IMenuMessageFilter();
    // An event for an open pop-up menu; true swallows it.
    virtual bool FilterMenuMessage(QObject *popup, QEvent *event) = 0;
};

// One filter on the application, between install and remove, hands the key
// presses, mouse moves and mouse presses of open pop-up menus to one menu
// tracker. Installing again replaces the tracker.
namespace MenuFilter {

void InstallMenuFilter(IMenuMessageFilter *tracker);
void RemoveMenuFilter();
bool installed();

} // namespace MenuFilter
