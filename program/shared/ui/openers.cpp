#include "openers.h"

#include "rightcheck.h"

#include "shared/data/state/notifier.h"

namespace Openers {
namespace {
QList<Opener> &all()
{
    static QList<Opener> openers;
    return openers;
}

const Opener *find(const QString &command)
{
    for (const Opener &o : all()) {
        if (o.when == Opener::When::Command && o.command == command)
            return &o;
    }
    return nullptr;
}
} // namespace

void install(const QList<Opener> &openers)
{
    all() = openers;
    static const bool connected = [] {
        QObject::connect(&notifier(), &Notifier::loggedIn, [] { runAll(Opener::When::AfterLogin); });
        return true;
    }();
    Q_UNUSED(connected);
}

bool run(const QString &command)
{
    const Opener *o = find(command);
    if (!o)
        return false;
    // Checked here, not left to the menu: a disabled menu leaves its items
    // enabled, and other ways lead to the same command.
    if (!RightCheck::allowed(nullptr, o->right))
        return true;
    // A copy: the opener may install others while it runs.
    const auto open = o->open;
    open();
    return true;
}

bool has(const QString &command)
{
    return find(command) != nullptr;
}

void runAll(Opener::When when)
{
    const QList<Opener> openers = all();
    for (const Opener &o : openers) {
        if (o.when == when)
            o.open();
    }
}

} // namespace Openers
