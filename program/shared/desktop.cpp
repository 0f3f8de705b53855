/*
 * Desktop actions go through a replaceable Service held in a function-local static. install swaps
 * in another service and hands back the previous one. Installing null restores the real one, which
 * starts programs detached and opens files with the desktop's handler for their type.
 */
#include "desktop.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

namespace Desktop {
namespace {

class RealDesktop : public Service
{
public:
    bool startProgram(const QString &program, const QStringList &arguments) override
    {
        return QProcess::startDetached(program, arguments);
    }
    bool openFile(const QString &path) override
    {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    }
};

std::unique_ptr<Service> &current()
{
    static std::unique_ptr<Service> service = std::make_unique<RealDesktop>();
    return service;
}

} // namespace

std::unique_ptr<Service> install(std::unique_ptr<Service> service)
{
    auto previous = std::move(current());
    current() = service ? std::move(service) : std::make_unique<RealDesktop>();
    return previous;
}

bool startProgram(const QString &program, const QStringList &arguments)
{
    return current()->startProgram(program, arguments);
}

bool openFile(const QString &path)
{
    return current()->openFile(path);
}

} // namespace Desktop
