#pragma once

#include "bandlayout.h"

#include <functional>

class QPainter;
class QPrinter;

// Paints a banded printout: positions in twips from the paper's top left
// corner, text in one Chinese font at the layout's sizes.
namespace BandPainter {

// The one family every printout uses: the designed face has no Chinese.
QString fontFamily();

// Paints one page on a device of `dotsPerInch` (a printer's resolution, or a
// picture's), whose top left corner is the paper's.
void paintPage(QPainter &painter, const Band::Report &report, const Band::Page &page, const Band::Rows &rows,
               double dotsPerInch);

// The paper's height of the printer, in twips.
int pageHeight(const QPrinter &printer);

// Prints every page (those of the printer's page ranges, when it has some).
// False when the printer could not be started.
bool print(QPrinter *printer, const Band::Report &report, const Band::Rows &rows);
// The same, told after each page the pages printed of those to print; when
// it answers false the print is given up (nothing goes to the printer).
bool print(QPrinter *printer, const Band::Report &report, const Band::Rows &rows,
           const std::function<bool(int printed, int pages)> &going);

} // namespace BandPainter
