/*
 * Keeps the list of frame engines that take Alt+key presses and the single application event
 * filter that serves them. EngineRegistryAdd installs the filter along with an engine when an
 * application object exists. EngineRegistryRemove, which each engine's destructor calls, takes the
 * filter out with the last engine. The filter looks at key presses arriving at windows and lets
 * isAltAccelerator decide which ones count. It offers those to the first registered engine whose
 * window is active, and swallows a press the engine used.
 */
#include "engineregistry.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QList>

namespace {

class AltKeyFilter : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// Shared state: the engines in registration order and the filter. The filter is non-null only
// while the list is non-empty.
struct Registry
{
    QList<IAltKeyTarget *> engines;
    AltKeyFilter *filter = nullptr;
};

Registry &registry()
{
    // Created on first use and never deleted, so engines destroyed late still find it.
    static Registry *r = new Registry;
    return *r;
}

bool AltKeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    // Typed keys reach a window first and are then handed to its widgets: look
    // at each press once, where it comes in.
    if (event->type() != QEvent::KeyPress || !watched->isWindowType())
        return false;
    try {
        const auto *key = static_cast<const QKeyEvent *>(event);
        if (!EngineRegistry::isAltAccelerator(*key))
            return false;
        IAltKeyTarget *engine = nullptr;
        if (!EngineRegistry::FindActiveEngine(engine))
            return false;
        // A nonzero answer swallows the press; zero lets it go on to its window.
        return engine->ForwardAltKey(key->key()) != 0;
    } catch (...) {
        // A failure inside the filter must not cost the key.
        return false;
    }
}

} // namespace

IAltKeyTarget::~IAltKeyTarget()
{
    EngineRegistry::EngineRegistryRemove(this);
}

namespace EngineRegistry {

// Duplicates are ignored. Without an application object no filter is installed yet; a later Add
// made once one exists installs it.
void EngineRegistryAdd(IAltKeyTarget *engine)
{
    Registry &r = registry();
    if (!r.filter && QCoreApplication::instance()) {
        r.filter = new AltKeyFilter;
        QCoreApplication::instance()->installEventFilter(r.filter);
    }
    if (!r.engines.contains(engine))
        r.engines.append(engine);
}

void EngineRegistryRemove(IAltKeyTarget *engine)
{
    Registry &r = registry();
    r.engines.removeOne(engine);
    // When the last engine is gone, the filter is uninstalled and deleted.
    if (r.engines.isEmpty() && r.filter) {
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeEventFilter(r.filter);
        delete r.filter;
        r.filter = nullptr;
    }
}

// indexOf gives -1 when absent, so the result is 0; the first engine gives 1.
int EngineRegistryFind(const IAltKeyTarget *engine)
{
    return static_cast<int>(registry().engines.indexOf(const_cast<IAltKeyTarget *>(engine))) + 1;
}

// Engines are tried in registration order, and the first with an active window wins.
bool FindActiveEngine(IAltKeyTarget *&engine)
{
    for (IAltKeyTarget *candidate : std::as_const(registry().engines)) {
        engine = candidate;
        if (candidate->WindowActive())
            return true;
    }
    return false;
}

bool keyFilterInstalled()
{
    return registry().filter != nullptr;
}

bool isAltAccelerator(const QKeyEvent &event)
{
    if (event.type() != QEvent::KeyPress)
        return false;
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    // Alt together with Ctrl is refused, so Ctrl+Alt combinations pass to the window.
    if (!(modifiers & Qt::AltModifier) || (modifiers & Qt::ControlModifier))
        return false;
    const int key = event.key();
    // A press of Alt itself, AltGr or an unknown key is no accelerator.
    if (key <= 0 || key == Qt::Key_Alt || key == Qt::Key_AltGr || key == Qt::Key_unknown)
        return false;
    // Alt+F4 and the other function keys F1 to F12 are left to the window.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return false;
    return key != Qt::Key_Escape && key != Qt::Key_Delete;
}

} // namespace EngineRegistry
