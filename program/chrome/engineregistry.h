#pragma once

#include <QtGlobal>

class QKeyEvent;

// A frame engine as the keyboard filter sees it.
class IAltKeyTarget
{
public:
    // An engine that goes away leaves the registry.
    virtual ~IAltKeyTarget();
    virtual bool WindowActive() const = 0;
    // Offers an Alt+key press; nonzero when it was used (it is then swallowed).
    virtual qint32 ForwardAltKey(int vKey) = 0;
};

// The attached frame engines, in the order they registered. While any is
// registered, a filter on the application passes Alt+key presses to the first
// engine whose window is active.
namespace EngineRegistry {

void EngineRegistryAdd(IAltKeyTarget *engine);
void EngineRegistryRemove(IAltKeyTarget *engine);
// Position from 1; 0 when absent.
int EngineRegistryFind(const IAltKeyTarget *engine);
bool FindActiveEngine(IAltKeyTarget *&engine);
bool keyFilterInstalled();

// A press that goes to an engine: Alt held, Ctrl not, a key other than Alt
// itself, F1 to F12, Esc and Del. Shift does not matter; releases never go.
bool isAltAccelerator(const QKeyEvent &event);

} // namespace EngineRegistry
