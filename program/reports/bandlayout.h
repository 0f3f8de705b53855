#pragma once

#include "textrows.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// A banded printout declared as data, in twips: sections of fixed height
// holding text boxes (filled from a field of the row), labels and solid or
// dotted lines, each placed relative to its section.
namespace Band {

enum class Kind { TextBox, Label, SolidLine, DottedLine };
enum class Align { Left, Centre };
// How a text too long for its box, even set smaller, is cut: at its end, in
// the middle (an address keeps its building and room), or never (a number
// is set as small as it must be).
enum class Cut { AtEnd, InMiddle, Never };

struct Font
{
    double points = 8.25;
    bool bold = false;
};

struct Control
{
    Kind kind;
    QString name;
    int left;
    int top;
    // A horizontal line has a length and no height, a vertical one the reverse.
    int width;
    int height;
    // A label's caption, or the field a text box shows.
    QString content = {};
    // Controls without a font of their own use the report's.
    std::optional<Font> font = {};
    Align align = Align::Left;
    Cut cut = Cut::AtEnd;
};

struct Section
{
    QString name;
    int height = 0;
    QList<Control> controls = {};
};

struct Margins
{
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};

struct Report
{
    QString caption;
    int width = 0;
    Margins margins;
    Font font;
    Section reportHeader;
    Section pageHeader;
    Section detail; // once per row
    Section pageFooter;
    Section reportFooter;
};

enum class SectionKind { ReportHeader, PageHeader, Detail, PageFooter, ReportFooter };

// A section placed on a page: its top edge from the top of the paper, and
// for a detail section the row it shows.
struct Placed
{
    SectionKind section;
    int top;
    int row = -1;

    bool operator==(const Placed &) const = default;
};

using Page = QList<Placed>;

const Section &section(const Report &report, SectionKind kind);

// The pages of a report of `rows` rows on paper `pageHeight` twips high: the
// report header opens the first page, the page header every page, as many
// detail sections follow as fit above the bottom margin and the page footer,
// the report footer closes the last. Always at least one page.
QList<Page> paginate(const Report &report, int rows, int pageHeight);

// The rows a printout shows: the values of its fields as text.
struct Rows
{
    QStringList fields;
    TextRows values;

    int count() const { return int(values.size()); }
    // Fields are found without regard to letter case; empty for no such field.
    QString value(int row, const QString &field) const;
};

} // namespace Band
