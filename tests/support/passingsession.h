#pragma once

#include "shared/data/sessions/session.h"

// The base of a test's or the benchmark's session that watches what a
// counter sends.
using PassingSession = Db::PassingSession;
