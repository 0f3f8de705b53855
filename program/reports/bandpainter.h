#pragma once

#include "bandlayout.h"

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

// Prints every page. False when the printer could not be started.
bool print(QPrinter *printer, const Band::Report &report, const Band::Rows &rows);

} // namespace BandPainter
