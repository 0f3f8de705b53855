#pragma once

#include "analysisoutcome.h"
#include "daterange.h"

#include "shared/ui/layouttable.h"
#include "shared/data/sessions/connection.h"
#include "shared/ui/openingreads.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class AnalysisChart;
class QDateEdit;
class ShownRun;
class TimeSlices;
class WindowWork;
class QLabel;
class QPlainTextEdit;
class QTabWidget;

// The frame both analyses share: the tabs "基本选项", "图形分析" and
// "分析数据" in SSTab1, the date range text1..text2, the run button
// Command3, the chart MSChart1 with its five type buttons Option3..Option7,
// the text table Text3 with the totals Label3 and Label4, and the close
// buttons Command4..Command6. An analysis gives its controls as a layout
// table (the pages named Tab0, Tab1, Tab2), the options it runs by, and what
// one run computes. The chart, the table and the totals show only what the
// range and the options say (ShownRun); the table takes its lines a few
// milliseconds' worth at a time.
class AnalysisWindow : public QWidget, public OpeningReads::Window
{
    Q_OBJECT
public:
    AnalysisChart *chart() const { return m_chart; }
    // The analysis's run, away from the window's thread.
    WindowWork *work() const { return m_work; }
    // Whether the text table holds every line of what shows.
    bool tableFilled() const;
    // An analysis stores nothing.
    QList<QWidget *> saveButtons() const override { return {}; }

public slots:
    // Reads the range, runs the analysis and shows it on the chart tab.
    void runAnalysis();

protected:
    AnalysisWindow(const QString &caption, int clientWidthTwips, int clientHeightTwips, const Layout::Table &controls,
                   QWidget *parent);

    // One run with the options chosen now, done away from the window's
    // thread: its outcome, or nothing with the reason in `error` (which
    // holds why the database could not be opened, when it could not).
    using Run = std::function<std::optional<Analysis::Outcome>(const Db::Connection &db, const Analysis::Progress &progress,
                                                               QString *error)>;
    virtual Run analysis(const DateRange &range) const = 0;

    // The options a run is made by, beside the range: what shows goes when
    // one of them changes.
    void askBy(const QList<QWidget *> &options);
    // The checked button of an option array (name_0, name_1, ...), or -1.
    int selectedOption(const QString &arrayName) const;

    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // What is made of an outcome for the window before it shows: the chart
    // labels' partings and the text table's lines.
    struct Shown
    {
        QList<qsizetype> partings;
        QString table;
    };
    static Shown prepared(Analysis::Outcome &outcome);
    static QFont tableFont();
    void showOutcome(const Analysis::Outcome &outcome, Shown shown);
    void showNothing();
    void freshTable();
    // Puts up to `lines` more lines into the table; how many it put.
    qsizetype fillTable(qsizetype lines);
    void lineUpChartTypes();

    // A control that follows the window's size: it grows with it, or keeps
    // its distance from the bottom (and the right) edge.
    struct Anchored
    {
        QWidget *widget;
        QRect designed;
        bool grows;
        bool keepsRight;
    };
    QList<Anchored> m_anchored;
    QSize m_designed;

    QTabWidget *m_tabs = nullptr;
    AnalysisChart *m_chart = nullptr;
    QPlainTextEdit *m_table = nullptr;
    QLabel *m_total1 = nullptr;
    QLabel *m_total2 = nullptr;
    QDateEdit *m_first = nullptr;
    QDateEdit *m_last = nullptr;
    WindowWork *m_work = nullptr;
    ShownRun *m_shown = nullptr;
    QList<QWidget *> m_askedBy; // the boxes a run is made by
    TimeSlices *m_filling = nullptr;
    // The lines of the text table still to go into the box, from m_tableFilled.
    QString m_tableText;
    qsizetype m_tableFilled = 0;
    bool m_centred = false;
};

// Controls on a tab page are placed, in the design, from the top of the tab
// control, strip included; Qt places them below the strip.
Layout::Table onTabPages(Layout::Table controls);
