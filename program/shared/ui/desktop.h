#pragma once

#include <QString>
#include <QStringList>
#include <memory>

// Starting other programs and opening files with the desktop's default
// application. Tests install a recorder in place of the real desktop.
namespace Desktop {

class Service
{
public:
    virtual ~Service() = default;
    virtual bool startProgram(const QString &program, const QStringList &arguments) = 0;
    virtual bool openFile(const QString &path) = 0;
};

std::unique_ptr<Service> install(std::unique_ptr<Service> service);

bool startProgram(const QString &program, const QStringList &arguments = {});
bool openFile(const QString &path);

} // namespace Desktop
