#pragma once

#include "listreports.h"

#include "shared/ui/layouttable.h"
#include "shared/ui/skinneddialog.h"

class QDateEdit;
class ReportListView;
class ShownRun;
class WindowWork;

// What the two report windows share: the skinned dialog of the design's
// inner size, the date pickers text1 and text2 (today when the window opens),
// the button command3 that runs the report and the list ListView1, which
// shows only rows of what the boxes say (ShownRun).
class ReportWindow : public SkinnedDialog
{
    Q_OBJECT
public:
    ReportListView *list() const { return m_list; }
    // The report's run, away from the window's thread.
    WindowWork *work() const { return m_work; }
    // A report stores nothing.
    QList<QWidget *> saveButtons() const override { return {}; }

public slots:
    void runReport();

protected:
    ReportWindow(const QString &caption, int clientWidthTwips, int clientHeightTwips, const Layout::Table &controls,
                 QWidget *parent);

    DateRange range() const;
    virtual const ListReports::Definition &definition() const = 0;
    virtual BoundSql query() const = 0;

private:
    ReportListView *m_list = nullptr;
    QDateEdit *m_first = nullptr;
    QDateEdit *m_last = nullptr;
    WindowWork *m_work = nullptr;
    ShownRun *m_shown = nullptr;
};

// The recharge report "充值报表": the recharges of the range, newest first.
class RepCZ : public ReportWindow
{
    Q_OBJECT
public:
    explicit RepCZ(QWidget *parent = nullptr);

protected:
    const ListReports::Definition &definition() const override;
    BoundSql query() const override;
};

// The member consumption report "会员消费统计表": the consumption records of
// the range, newest first, narrowed by member number or name (Text3). A click
// on a row selects its sale; a double-click opens the selected sale.
class RepHYSal : public ReportWindow
{
    Q_OBJECT
public:
    explicit RepHYSal(QWidget *parent = nullptr);

    qint32 selectedSale() const { return m_selectedSale; }

public slots:
    void openSelectedSale();

protected:
    const ListReports::Definition &definition() const override;
    BoundSql query() const override;

private:
    void rowClicked(const QModelIndex &index);

    qint32 m_selectedSale = 0;
};
