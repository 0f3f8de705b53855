// Starts as the program starts (AppSetup before and after the application
// object is made) and prints, a line each, what Qt's own file and print
// dialogs would show and what the C library and started programs get.
#include "shared/ui/appsetup.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFileIconProvider>
#include <QLocale>
#include <QTextStream>

#include <clocale>

int main(int argc, char *argv[])
{
    AppSetup::chooseSystemLocale();
    QApplication app(argc, argv);
    AppSetup::initialise(app);

    QTextStream out(stdout);
    // The type column of the file dialog, for a folder.
    out << "folder=" << QFileIconProvider().type(QFileInfo(QDir::tempPath())) << '\n';
    out << "lookIn=" << QCoreApplication::translate("QFileDialog", "Look in:") << '\n';
    out << "print=" << QCoreApplication::translate("QPrintDialog", "Print") << '\n';
    // The file dialog's dates come in the machine's form.
    out << "date=" << QLocale::system().toString(QDate(2026, 12, 13), QLocale::ShortFormat) << '\n';
    out << "LC_ALL=" << (qEnvironmentVariableIsSet("LC_ALL") ? qgetenv("LC_ALL") : QByteArray("<unset>")) << '\n';
    out << "ctype=" << std::setlocale(LC_CTYPE, nullptr) << '\n';
    return 0;
}
