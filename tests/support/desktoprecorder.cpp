/*
 * Records each program start and file open; opening answers with `opens`.
 */
#include "desktoprecorder.h"

bool DesktopRecorder::startProgram(const QString &program, const QStringList &arguments)
{
    started.append({program, arguments});
    return true;
}

bool DesktopRecorder::openFile(const QString &path)
{
    opened.append(path);
    return opens;
}
