#pragma once

#include "listreports.h"

#include <QTableView>

#include <memory>
#include <optional>
#include <vector>

class ReportModel;
class WindowWork;

// The report list of the recharge and member consumption reports: columns and
// numbered rows of a report, grid lines, full-row selection. A click on a
// column header sorts by that column's text, the order flipping at every
// click (whichever column), descending first; the totals row sorts with the
// others. The sort stays for later runs. A report of millions of rows shows
// at once (a table lays out no row it does not show), and is sorted away from
// the window's thread (a click while it sorts starts nothing).
// The view is given the rows a few milliseconds' worth at a time.
class ReportListView : public QTableView
{
    Q_OBJECT
public:
    explicit ReportListView(QWidget *parent = nullptr);

    // Shows `table` with the columns of `definition`, its rows in `order`
    // (indexes into its rows; all of them in their own order when empty).
    void showReport(const ListReports::Definition &definition, ListReports::Table table,
                    std::vector<qsizetype> order = {});
    // Shows no row (the columns stay).
    void clear();
    void sortByHeader(int column);

    // The sort the header clicks chose, which the next report takes: none
    // before the first click.
    struct Sort
    {
        int column = 0;
        Qt::SortOrder direction = Qt::AscendingOrder;
    };
    std::optional<Sort> sort() const;

    // What the list shows: its rows, a row's cell and a column's caption.
    int rowCount() const;
    // Whether the view has been given every row (they come a part at a time).
    bool complete() const;
    QString text(int row, int column) const;
    QString caption(int column) const;

private:
    ReportModel *m_model;
    WindowWork *m_sorting;
    bool m_sorted = false;
    int m_sortColumn = 0;
    Qt::SortOrder m_order = Qt::AscendingOrder;
};
