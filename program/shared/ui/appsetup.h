#pragma once

class QApplication;

// What every start of the program (and of a window test) sets up first: names
// for the per-user settings, the locale, Chinese fonts for the designed font
// names, and Qt's own texts (standard buttons, the file and print dialogs)
// in Chinese whatever the machine's language; the windows that keep painting
// while the database works (a wait for a server, the first opening's builds).
namespace AppSetup {
// Before the application object is made: Qt's own dialogs take Chinese date
// and number forms whatever the machine's locale, as the program's boxes do
// (Qt reads the machine's locale once, at its first use).
void chooseSystemLocale();
void initialise(QApplication &app);
// The locale part of it alone, for a program without windows (the benchmarks).
void initialiseLocale();
}
