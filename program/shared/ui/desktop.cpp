#include "desktop.h"

#include "shared/data/state/replaceableservice.h"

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

using Slot = ReplaceableService<Service, RealDesktop>;

} // namespace

std::unique_ptr<Service> install(std::unique_ptr<Service> service)
{
    return Slot::install(std::move(service));
}

bool startProgram(const QString &program, const QStringList &arguments)
{
    return Slot::get().startProgram(program, arguments);
}

bool openFile(const QString &path)
{
    return Slot::get().openFile(path);
}

} // namespace Desktop
