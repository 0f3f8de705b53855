#include "openers.h"

#include "messages.h"

#include "shared/data/notifier.h"
#include "shared/data/rights.h"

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
    if (!o->right.isEmpty() && !Rights::has(o->right)) {
        if (o->right == Rights::reports)
            Messages::critical(nullptr, QStringLiteral("您无权查看报表"), QStringLiteral("资料"));
        else
            Messages::critical(nullptr, QStringLiteral("您无权使用此功能，请与系统管理员联系"), QStringLiteral("权限不足"));
        return true;
    }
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
