/*
 * Keeps one program-wide AppState, built on first use, and resets it to defaults.
 */
#include "appstate.h"

AppState &appState()
{
    static AppState state;
    return state;
}

void resetAppState()
{
    // Assigned in place, so references already taken from appState() stay valid.
    appState() = AppState{};
}
