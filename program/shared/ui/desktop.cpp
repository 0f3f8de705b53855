/*
 * Routes starting programs and opening files through one replaceable service. Each free function
 * calls whatever Slot currently holds, which is RealDesktop unless another service was passed to
 * install; install hands back whatever Slot returns.
 */
#include "desktop.h"

#include "shared/data/state/replaceableservice.h"

#include <QDesktopServices>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace Desktop {
namespace {

class RealDesktop : public Service
{
public:
    bool startProgram(const QString &program, const QStringList &arguments) override
    {
        // Detached: the program runs on without this one waiting for it, and false means it could
        // not be started.
        return QProcess::startDetached(program, arguments);
    }
    bool openFile(const QString &path) override
    {
        // The desktop starts its opener whether or not any program takes the
        // file's kind; its own table says whether one does.
        if (!QStandardPaths::findExecutable(QStringLiteral("xdg-mime")).isEmpty()) {
            QProcess query;
            query.start(QStringLiteral("xdg-mime"),
                        {QStringLiteral("query"), QStringLiteral("default"), QMimeDatabase().mimeTypeForFile(path).name()});
            if (query.waitForFinished(5000) && query.exitStatus() == QProcess::NormalExit
                && query.readAllStandardOutput().trimmed().isEmpty())
                return false;
        }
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
