#include "appsetup.h"

#include "preparationwindow.h"
#include "qtchinese.h"
#include "windowwait.h"
#include "windowwork.h"

#include "shared/data/state/programinfo.h"

#include <QApplication>
#include <QFont>
#include <QLocale>

namespace AppSetup {

void chooseSystemLocale()
{
    // Qt takes the locale from the environment at its first use and keeps
    // it: the program's is Chinese whatever the machine's, so that Qt's own
    // dialogs (the file dialog's dates, the calendars) speak as the program
    // does. The C library, and every program this one starts, get the
    // environment as it was.
    const bool wasSet = qEnvironmentVariableIsSet("LC_ALL");
    const QByteArray was = qgetenv("LC_ALL");
    qputenv("LC_ALL", "zh_CN.UTF-8");
    (void)QLocale::system();
    if (wasSet)
        qputenv("LC_ALL", was);
    else
        qunsetenv("LC_ALL");
}

void initialise(QApplication &app)
{
    QCoreApplication::setOrganizationName(ProgramInfo::title());
    QCoreApplication::setApplicationName(ProgramInfo::title());

    initialiseLocale();

    // The windows name Windows fonts; show them with the Chinese fonts we install.
    const QStringList cjk = {QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC")};
    for (const char *family : {"宋体", "SimSun", "MS Sans Serif", "新宋体", "Tahoma"})
        QFont::insertSubstitutions(QString::fromUtf8(family), cjk);
    QFont base(cjk.first(), 9);
    app.setFont(base);

    QtChinese::install(app);
    // A statement waiting for a server leaves the windows painting.
    WindowWait::install();
    // So does a work it waits for (a backup), which it offers to stop.
    WindowWork::installWaiter();
    // So does an opening that builds indexes over a large shop, and says so.
    PreparationWindow::install();
}

void initialiseLocale()
{
    // Dates as 2026/12/13 and Chinese calendars on every machine.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
}

} // namespace AppSetup
