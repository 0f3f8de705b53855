// How long a gateway call may take: the connection 10 s, the whole call
// 30 s. The environment may change them for the process (whole seconds):
//   VELSMS_CONNECT_TIMEOUT  the connection
//   VELSMS_CALL_TIMEOUT     the whole call, connection included
// A value that is no whole number from 1 to 3600 leaves the default.
#pragma once

namespace velsms {

struct Timeouts
{
    int connectSeconds = 10;
    int callSeconds = 30;
};

// Read afresh for each call; the connection never gets longer than the call.
Timeouts currentTimeouts();

}  // namespace velsms
