/*
 * Turns a banded report into pages and finds the text a row shows. paginate walks the sections
 * from the top down, keeping the page being built and the height y reached on it, and section()
 * maps each placed kind back to its declared section.
 */
#include "bandlayout.h"

namespace Band {

const Section &section(const Report &report, SectionKind kind)
{
    switch (kind) {
    case SectionKind::ReportHeader: return report.reportHeader;
    case SectionKind::PageHeader: return report.pageHeader;
    case SectionKind::Detail: return report.detail;
    case SectionKind::PageFooter: return report.pageFooter;
    case SectionKind::ReportFooter: return report.reportFooter;
    }
    return report.detail;
}

QList<Page> paginate(const Report &report, int rows, int pageHeight)
{
    // Detail sections and the report footer must end above this line, and the page footer is
    // placed at it: paper 16838 high with a bottom margin of 1440 and a footer of 600 puts it at
    // 14798.
    const int bottom = pageHeight - report.margins.bottom - report.pageFooter.height;
    QList<Page> pages;
    Page page;
    int y = 0;
    bool pageHasBody = false;

    auto place = [&](SectionKind kind, int row = -1) {
        page.append({kind, y, row});
        y += section(report, kind).height;
    };
    auto startPage = [&](bool first) {
        page.clear();
        y = report.margins.top;
        pageHasBody = false;
        if (first)
            place(SectionKind::ReportHeader);
        place(SectionKind::PageHeader);
    };
    auto endPage = [&] {
        page.append({SectionKind::PageFooter, bottom});
        pages.append(page);
    };
    // A section that does not fit goes to a new page, unless the page has
    // nothing else to show (a section taller than the page still prints).
    auto fit = [&](int height) {
        if (pageHasBody && y + height > bottom) {
            endPage();
            startPage(false);
        }
        pageHasBody = true;
    };

    startPage(true);
    for (int row = 0; row < rows; ++row) {
        fit(report.detail.height);
        place(SectionKind::Detail, row);
    }
    // The report footer goes through the same check. With no rows it stays on the first page;
    // otherwise it may move alone onto a new page.
    fit(report.reportFooter.height);
    place(SectionKind::ReportFooter);
    endPage();
    return pages;
}

QString Rows::value(int row, const QString &field) const
{
    // Sections other than detail carry row -1, so a text box in them reads as empty.
    if (row < 0 || row >= values.size())
        return {};
    for (qsizetype column = 0; column < fields.size(); ++column) {
        if (fields.at(column).compare(field, Qt::CaseInsensitive) == 0)
            return values.cell(row, column);
    }
    return {};
}

} // namespace Band
