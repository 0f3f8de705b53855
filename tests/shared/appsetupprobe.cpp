// Starts as the program starts (AppSetup before and after the application
// object is made) and prints, a line each, what Qt's own file and print
// dialogs would show, what a date box of the program and its calendar show,
// and what the C library and started programs get.
#include "shared/ui/appsetup.h"
#include "shared/ui/layouttable.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCalendarWidget>
#include <QDate>
#include <QDateEdit>
#include <QDir>
#include <QFileIconProvider>
#include <QLocale>
#include <QStringList>
#include <QTableView>
#include <QTextStream>
#include <QToolButton>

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
    // A date box as the windows make it, and its drop-down calendar.
    QWidget window;
    Layout::build(&window, {{Layout::DateBox, "date", {}, 0, 0, 1300, 300}});
    auto *box = window.findChild<QDateEdit *>(QStringLiteral("date"));
    box->setDate(QDate(2026, 12, 13));
    out << "dateBox=" << box->text() << '\n';
    QCalendarWidget *calendar = box->calendarWidget();
    calendar->setSelectedDate(box->date());
    out << "month=" << calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_monthbutton"))->text() << '\n';
    const QAbstractItemModel *days = calendar->findChild<QTableView *>(QStringLiteral("qt_calendar_calendarview"))->model();
    QStringList header;
    for (int column = 0; column < days->columnCount(); ++column)
        header << days->index(0, column).data().toString();
    out << "weekdays=" << header.join(QLatin1Char(' ')).trimmed() << '\n';
    out << "LC_ALL=" << (qEnvironmentVariableIsSet("LC_ALL") ? qgetenv("LC_ALL") : QByteArray("<unset>")) << '\n';
    out << "ctype=" << std::setlocale(LC_CTYPE, nullptr) << '\n';
    return 0;
}
