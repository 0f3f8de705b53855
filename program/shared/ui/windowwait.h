#pragma once

#include "shared/data/sessions/serverwait.h"

// The window thread's wait for a server's answer: the windows go on painting
// and timers run, the operator's input waits until the answer is in, and
// after a moment the wait cursor and a box show that the program waits.
// Closing a window waits as well.
class WindowWait final : public Db::ServerWait::Wait
{
public:
    // Installs one for the calling thread (the window thread), for as long
    // as the program runs.
    static void install();

    bool until(int socket, bool write, int ms) override;
};
