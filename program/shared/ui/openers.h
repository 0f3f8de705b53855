#pragma once

#include <QList>
#include <QString>
#include <functional>

// What opens the windows of a subsystem, declared as data by that subsystem
// and collected at start, so that no window needs another subsystem's window:
//   {"mnuAddCust", [] { WindowRegistry::open<frmCustAdd>(); }}
// A command is named after the menu item, pop-up item or tree command that
// runs it; the main window runs the opener of each of its items. A window
// that other windows open (not from a menu) has an opener named after its
// class: Openers::run("frmSelectKH") opens the member picker, "frmCustDetail"
// the member named by CurrentRecordId, "SalesDetail" the sale named by it.
struct Opener
{
    enum class When {
        Command,         // when the named command is chosen
        MainWindowLoads, // once, while the main window loads (windows loaded hidden)
        AfterLogin,      // once, after a successful login
    };

    QString command;
    std::function<void()> open;
    When when = When::Command;
    // The right (a key of the rights string) the command needs; the command
    // refuses without it, whatever state its menu item is in.
    QString right = {};
};

namespace Openers {

// Replaces every opener.
void install(const QList<Opener> &openers);

// Runs the opener of a command; false when no subsystem declared one. A
// command whose right the operator lacks says so and opens nothing.
bool run(const QString &command);
bool has(const QString &command);

// Runs every opener of that moment, in the order they were declared.
void runAll(Opener::When when);

} // namespace Openers
