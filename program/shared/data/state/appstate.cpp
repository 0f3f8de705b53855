/*
 * Holds the single AppState for the run and puts it back to empty.
 */
#include "shared/data/state/appstate.h"

AppState &appState()
{
    static AppState state;
    return state;
}

void resetAppState()
{
    appState() = AppState{};
}
