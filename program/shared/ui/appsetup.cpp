#include "appsetup.h"

#include "shared/data/programinfo.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace AppSetup {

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

    auto *translator = new QTranslator(&app);
    if (translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
}

void initialiseLocale()
{
    // The program speaks Chinese; a machine left on the C locale gets Chinese
    // number and date forms rather than the bare C ones.
    if (QLocale::system().language() == QLocale::C)
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
}

} // namespace AppSetup
