#pragma once

class QApplication;

// What every start of the program (and of a window test) sets up first: names
// for the per-user settings, the locale, Chinese fonts for the designed font
// names, and Chinese texts on Qt's standard buttons.
namespace AppSetup {
void initialise(QApplication &app);
// The locale part of it alone, for a program without windows (the benchmarks).
void initialiseLocale();
}
