#include "appsetup.h"

#include "qtchinese.h"

#include "shared/data/programinfo.h"

#include <QApplication>
#include <QFont>
#include <QLocale>

namespace AppSetup {

namespace {

// Whether the environment leaves the machine on the C locale, as the C
// library reads it: LC_ALL, else the category, else LANG. Read by hand: a
// QLocale made now could make Qt read the machine's locale too early.
bool onCLocale(const char *category)
{
    for (const char *name : {"LC_ALL", category, "LANG"}) {
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty())
            return value == QLatin1String("C") || value == QLatin1String("POSIX") || value.startsWith(QLatin1String("C."));
    }
    return true;
}

} // namespace

void chooseSystemLocale()
{
    if (!onCLocale("LC_TIME") || !onCLocale("LC_NUMERIC"))
        return;
    // Qt takes the locale from the environment at its first use and keeps
    // it; the C library, and every program this one starts, get the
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
}

void initialiseLocale()
{
    // The program speaks Chinese; a machine left on the C locale gets Chinese
    // number and date forms rather than the bare C ones.
    if (QLocale::system().language() == QLocale::C)
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
}

} // namespace AppSetup
