#pragma once

class QApplication;

// The start of the program, once its application object is made: what
// every start does before its first window (AppSetup, the main tables, the
// openers).
namespace ProgramStart {

void setUp(QApplication &app);

} // namespace ProgramStart
