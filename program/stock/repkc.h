#pragma once

#include "stockreport.h"

#include "shared/ui/skinneddialog.h"

class QTreeWidget;
class WindowWork;

// The stock report "库存报表": the current stock, the outgoing or incoming
// totals per product of a date range, or the incoming lines of a range, one
// at a time as the options choose, with a totals line under the list. It
// opens on the report that StockReportKind names. Its controls keep their
// proportions as the window is resized.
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
    void showColumns(StockReport::Kind kind);

    QTreeWidget *m_list;
    WindowWork *m_work = nullptr;
    bool m_loaded = false;
    Qt::SortOrder m_order = Qt::AscendingOrder;
};
