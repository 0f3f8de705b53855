#pragma once

#include "shared/ui/desktop.h"

#include <QList>
#include <QStringList>

// Stands in for the desktop: keeps the programs started and files opened.
class DesktopRecorder : public Desktop::Service
{
public:
    struct Start
    {
        QString program;
        QStringList arguments;
    };

    bool startProgram(const QString &program, const QStringList &arguments) override;
    bool openFile(const QString &path) override;

    QList<Start> started;
    QStringList opened;
    // False: the desktop has no program for the files asked to be opened.
    bool opens = true;
};
