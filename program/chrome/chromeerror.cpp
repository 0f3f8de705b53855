/*
 * Builds the exception the window chrome classes throw. Its number, source and description all
 * come from the code alone, and what() holds the description and source, joined once at
 * construction.
 */
#include "chromeerror.h"

#include <QCoreApplication>
#include <QFileInfo>

ChromeError::ChromeError(Code code)
    : m_code(code)
    , m_what(QStringLiteral("%1 (%2)").arg(description(), source()).toUtf8())
{
}

qint32 ChromeError::number() const
{
    // The result has the top bit set, so it is negative as a qint32.
    return static_cast<qint32>(0x80040000u | static_cast<quint32>(m_code));
}

QString ChromeError::source() const
{
    // Executables carry no extension here; the file name is the program's name.
    const QString program = QCoreApplication::instance()
                                ? QFileInfo(QCoreApplication::applicationFilePath()).fileName()
                                : QString();
    return program + QStringLiteral(".WindowProc");
}

QString ChromeError::description() const
{
    switch (m_code) {
    case CantSubclass:
        return QStringLiteral("Can't subclass window");
    case AlreadyHandled:
        return QStringLiteral("Message already handled by another class");
    case InvalidWindow:
        return QStringLiteral("Invalid window");
    case ExternalWindow:
        return QStringLiteral("Can't modify external window");
    case TooManyTimers:
        return QStringLiteral("No more than 10 timers allowed per class");
    case NoSystemTimer:
        return QStringLiteral("Can't create system timer");
    }
    // A code outside the enum gives an empty description.
    return QString();
}

void ChromeError::raise(Code code)
{
    throw ChromeError(code);
}
