/*
 * Reads both time-outs from the environment at each call, falling back to the Timeouts defaults.
 */
#include "timeouts.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace velsms {
namespace {

constexpr long longest = 3600;

int secondsFrom(const char *name, int fallback)
{
    const char *text = std::getenv(name);
    if (!text || !*text)
        return fallback;
    char *end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    // Rejects trailing text, overflow and out-of-range values: "30s" and "0" keep the fallback.
    if (errno || *end || value < 1 || value > longest)
        return fallback;
    return static_cast<int>(value);
}

}  // namespace

Timeouts currentTimeouts()
{
    Timeouts t;
    t.callSeconds = secondsFrom("VELSMS_CALL_TIMEOUT", t.callSeconds);
    // Call 5 with no connect setting gives connect 5, not 10.
    t.connectSeconds = std::min(secondsFrom("VELSMS_CONNECT_TIMEOUT", t.connectSeconds), t.callSeconds);
    return t;
}

}  // namespace velsms
