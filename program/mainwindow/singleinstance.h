#pragma once

#include <QLockFile>
#include <functional>
#include <memory>

// One running copy of the program: a lock file in the program folder, held
// for as long as the main window lives. A lock left by a copy that died is
// taken over.
namespace SingleInstance {

// The lock, or null when another running copy holds it.
std::unique_ptr<QLockFile> claim();

// Ends the program at once: nothing is shown, saved or asked. Tests put a
// recorder in its place; an empty function restores the real end.
void endProgram();
void setEndProgram(std::function<void()> end);

} // namespace SingleInstance
