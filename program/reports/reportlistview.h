#pragma once

#include "listreports.h"

#include <QTreeWidget>

// The report list of the recharge and member consumption reports: columns and
// numbered rows of a report, grid lines, full-row selection. A click on a
// column header sorts by that column's text, the order flipping at every
// click (whichever column), descending first; the totals row sorts with the
// others. The sort stays for later runs.
class ReportListView : public QTreeWidget
{
    Q_OBJECT
public:
    explicit ReportListView(QWidget *parent = nullptr);

    void showReport(const ListReports::Definition &definition, const ListReports::Table &table);
    void sortByHeader(int column);

private:
    bool m_sorted = false;
    int m_sortColumn = 0;
    Qt::SortOrder m_order = Qt::AscendingOrder;
};
