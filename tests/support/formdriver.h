#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

class QWidget;

// Drives a window the way an operator does, finding its controls by object
// name: types into boxes, clicks buttons and pictures, reads what shows.
namespace Kit {

// Types into the named controls: line and text boxes, combo boxes (their
// text), check boxes (a bool), date boxes (a QDate). A missing control fails
// the test.
void type(QWidget *window, const QVariantMap &edits);

// The text a control shows: boxes, combo boxes (current text), labels,
// buttons; "<no control>" when there is none of that name.
QString textOf(const QWidget *window, const QString &name);

// Clicks a button, an image button or a clickable picture, or triggers a
// menu action, of that name. A missing control fails the test.
void click(QWidget *window, const QString &name);

// The entries of a combo box or list.
QStringList items(const QWidget *window, const QString &name);

// Lets the window's events run until none of its works away from its
// thread (WindowWork) runs, at most `timeoutMs`: its rows shown, or its
// message said (a window that closes then counts as done). False when one
// still runs then.
bool waitForWork(QWidget *window, int timeoutMs = 120000);

// Waits for the works of the window under way to end and hands over what
// they gave, nothing else of its events running meanwhile: a list read by
// its first page shows that page, the rest of its keys not begun. False when
// a work still runs then (one started by what was handed over).
bool takeWork(QWidget *window);

// Closes every window the program opened and lets Qt delete them, so that
// nothing reads the database after a test closes it.
void closeAllWindows();

} // namespace Kit
