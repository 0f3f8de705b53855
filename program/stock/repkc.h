#pragma once

#include "stockreport.h"

#include "shared/ui/skinneddialog.h"

class QTreeWidget;
class ShownRun;
class TimeSlices;
class WindowWork;

// The stock report "库存报表": the current stock, the outgoing or incoming
// totals per product of a date range, or the incoming lines of a range, one
// at a time as the options choose, with a totals line under the list. It
// opens on the report that StockReportKind names. Its controls keep their
// proportions as the window is resized. The list shows only the report its
// options and range say (ShownRun), its rows going in a few milliseconds'
// worth at a time.
class repKC : public SkinnedDialog
{
    Q_OBJECT
public:
    explicit repKC(QWidget *parent = nullptr);
    QList<QWidget *> saveButtons() const override;

public slots:
    // Runs the report of the selected option.
    void RunStockReport();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void sortBy(int column);
    // Puts up to `count` more of the report's rows into the list; how many it put.
    qsizetype addRows(qsizetype count);
    void showColumns(StockReport::Kind kind);

    QTreeWidget *m_list;
    WindowWork *m_work = nullptr;
    ShownRun *m_shown = nullptr;
    TimeSlices *m_adding = nullptr;
    QList<QStringList> m_rows; // the report's rows, while they go into the list
    bool m_loaded = false;
    Qt::SortOrder m_order = Qt::AscendingOrder;
    int m_sortedBy = -1; // the column clicked since the run, if any
};
