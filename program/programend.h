#pragma once

// The end of the program, once its last window has gone.
namespace ProgramEnd {

// Ends the program with `code`. A gateway password change still waiting for
// its answer is waited for, with a box that says so, and its answer stored
// and said. Any other gateway call may still be waiting for its answer (up
// to its time-out): nothing of the program waits for it, so after a moment
// the process ends without it rather than lingering unseen until the
// gateway answers. Returns `code` when nothing is left running.
int leave(int code);

} // namespace ProgramEnd
