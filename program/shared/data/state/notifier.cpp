/*
 * Gives the one Notifier, made at its first use and kept for the run.
 */
#include "shared/data/state/notifier.h"

Notifier &Notifier::instance()
{
    static Notifier the;
    return the;
}
