#pragma once

#include "shared/data/aside/listquery.h"

#include <QObject>
#include <QString>

// Windows tell one another what happened through this one object instead of
// calling each other: the main window, the dialogs and the tests listen.
class Notifier : public QObject
{
    Q_OBJECT
public:
    static Notifier &instance();

signals:
    // An operator logged in; the main window opens.
    void loggedIn();

    // Show the list of a mode ("CustList", "ActionList", "ChanceList",
    // "SalesList", "ServiceList") with the rows of `query`, or with the list's
    // own rows under the operator's record scope when `query` is empty.
    void listRequested(const QString &mode, const ListQuery &query);

    // A member row was added, changed or deleted.
    void memberChanged(qint64 memberId);

    // The member picker chose a member; each open, shown dialog that asked
    // for one writes it into its own member boxes.
    void memberPicked(qint64 memberId, const QString &number, const QString &name);

    // A call came in: the caller banner of the main window shows the number,
    // the time of day (hh:mm) and who called (the member's name, or the
    // number's phone area).
    void incomingCall(const QString &number, const QString &time, const QString &who);

    // The reminder settings changed: the main window's reminder timer runs
    // every `minutes` minutes, or stops for 0.
    void reminderTimerChanged(int minutes);

    // Close the member detail dialog without saving it (after a pop-up item
    // opened an add dialog for its member).
    void memberDetailCloseRequested();

private:
    Notifier() = default;
};

// Shorthand for Notifier::instance().
inline Notifier &notifier()
{
    return Notifier::instance();
}
