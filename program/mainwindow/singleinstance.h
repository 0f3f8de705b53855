#pragma once

#include <QLockFile>
#include <functional>
#include <memory>

// One running copy of the program: a lock file in the data folder, held for
// as long as the main window lives. A lock left by a copy that died is taken
// over.
namespace SingleInstance {

struct Claim
{
    std::unique_ptr<QLockFile> lock; // null when none could be taken
    bool otherCopyRuns = false;      // a live copy holds the lock
};

// Takes the lock. Only a live copy holding it stops this one: when the lock
// cannot be written at all (an unwritable folder), the program runs without.
Claim claim();

// Ends the program at once: nothing is shown, saved or asked. Tests put a
// recorder in its place; an empty function restores the real end.
void endProgram();
void setEndProgram(std::function<void()> end);

} // namespace SingleInstance
