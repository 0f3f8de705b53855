/*
 * AnalysisWindow is the base of the analysis dialogs. Its constructor builds the designed controls
 * from a layout table and puts three pages into the tab control. It wires the run, close and
 * chart-type buttons, and records which controls grow with the window or follow its edges.
 * runAnalysis checks the date range, then hands the subclass's Run to ShownRun. That Run works
 * aside on its own read-only connection and also prepares the table text there. showOutcome then
 * sets the totals and the chart, and feeds the table in slices through TimeSlices and fillTable.
 */
#include "analysiswindow.h"

#include "analysischart.h"
#include "chartlabels.h"

#include "shared/data/values/clock.h"
#include "shared/data/sessions/database.h"
#include "shared/ui/imagebutton.h"
#include "shared/ui/letgo.h"
#include "shared/ui/messages.h"
#include "shared/ui/shownrun.h"
#include "shared/ui/timeslices.h"
#include "shared/ui/twips.h"
#include "shared/ui/windowwork.h"

#include <QDateEdit>
#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScreen>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <QThreadPool>

namespace {

// What the tab strip takes of the design's page height.
constexpr int tabStripTwips = 360;

// The two lists run in parallel: the page named at index i gets the title at the same index, in
// this order.
const QStringList pageNames = {QStringLiteral("Tab0"), QStringLiteral("Tab1"), QStringLiteral("Tab2")};
const QStringList pageTitles = {QStringLiteral("基本选项"), QStringLiteral("图形分析"), QStringLiteral("分析数据")};

} // namespace

// Only controls whose parent is one of the three pages move up, by the strip's height. Other
// controls keep their table position.
Layout::Table onTabPages(Layout::Table controls)
{
    for (Layout::Control &c : controls) {
        if (pageNames.contains(c.parent))
            c.top -= tabStripTwips;
    }
    return controls;
}

AnalysisWindow::AnalysisWindow(const QString &caption, int clientWidthTwips, int clientHeightTwips,
                               const Layout::Table &controls, QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(caption);
    // The designed size is the least; a long range reads better larger.
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    // The designed client size, in pixels, is both the minimum and the starting size. resizeEvent
    // measures all growth from it.
    m_designed = QSize(Twips::px(clientWidthTwips), Twips::px(clientHeightTwips));
    setMinimumSize(m_designed);
    resize(m_designed);
    setAttribute(Qt::WA_X11NetWmWindowTypeDialog);
    Layout::build(this, onTabPages(controls));

    // Every control looked up by name here is used without a null check, so each layout table
    // passed in must contain these names.
    m_tabs = findChild<QTabWidget *>(QStringLiteral("SSTab1"));
    // addTab places each page in the tab control in pageNames order, so tab index 1 is the chart
    // page that showOutcome switches to.
    for (int i = 0; i < pageNames.size(); ++i)
        m_tabs->addTab(findChild<QWidget *>(pageNames.at(i)), pageTitles.at(i));
    m_tabs->setCurrentIndex(0);

    m_chart = findChild<AnalysisChart *>(QStringLiteral("MSChart1"));
    m_table = findChild<QPlainTextEdit *>(QStringLiteral("Text3"));
    m_table->setFont(tableFont());
    // Filled a slice at a time, and never undone.
    m_table->setUndoRedoEnabled(false);
    m_table->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_total1 = findChild<QLabel *>(QStringLiteral("Label3"));
    m_total2 = findChild<QLabel *>(QStringLiteral("Label4"));
    m_first = findChild<QDateEdit *>(QStringLiteral("text1"));
    m_last = findChild<QDateEdit *>(QStringLiteral("text2"));
    // Both ends start at today, which gives a one-day range.
    m_first->setDate(Clock::today());
    m_last->setDate(Clock::today());

    m_work = new WindowWork(this);
    m_filling = new TimeSlices(this);
    // The chart, the table and the totals show what the range and the
    // options say.
    m_askedBy = {m_first, m_last};
    // The lambda reads m_askedBy each time it is called, so options that askBy adds later are
    // included. showNothing is the clearing callback given to ShownRun.
    m_shown = new ShownRun(m_work, [this] { return ShownRun::askedBy(m_askedBy); }, [this] { showNothing(); });
    m_shown->watch(m_askedBy);
    connect(findChild<ImageButton *>(QStringLiteral("Command3")), &ImageButton::clicked, this,
            &AnalysisWindow::runAnalysis);
    // These three buttons only close the window.
    for (const char *close : {"Command4", "Command5", "Command6"})
        connect(findChild<ImageButton *>(QLatin1String(close)), &ImageButton::clicked, this, &QWidget::close);

    // The 3-D and 2-D variants map to the same kind, so two buttons can give the same chart.
    const QList<std::pair<const char *, AnalysisChart::Kind>> types = {
        {"Option3", AnalysisChart::Kind::Bars}, // 三维直方图: bars, drawn flat
        {"Option4", AnalysisChart::Kind::Bars}, // 二维直方图
        {"Option5", AnalysisChart::Kind::Line}, // 三维折线图: a line, drawn flat
        {"Option6", AnalysisChart::Kind::Area}, // 三维面积图: an area, drawn flat
        {"Option7", AnalysisChart::Kind::Area}, // 二维面积图
    };
    for (const auto &[name, kind] : types) {
        auto *button = findChild<QRadioButton *>(QLatin1String(name));
        connect(button, &QRadioButton::toggled, this, [this, kind = kind](bool on) {
            // Only the button that turns on sets the kind; the toggle of the button turning off is
            // ignored.
            if (on)
                m_chart->setKind(kind);
        });
    }
    // Must come before the geometries are recorded below, so that m_anchored stores the lined-up
    // positions rather than the designed ones.
    lineUpChartTypes();

    // Each entry gives a name, whether the control grows with the window, and whether it keeps its
    // distance from the right edge. A control that does not grow always follows the bottom edge.
    const QList<std::tuple<const char *, bool, bool>> anchored = {
        {"SSTab1", true, false},    {"MSChart1", true, false}, {"Text3", true, false},    {"Option3", false, false},
        {"Option4", false, false},  {"Option5", false, false}, {"Option6", false, false}, {"Option7", false, false},
        {"Label3", false, false},   {"Label4", false, false},  {"Command5", false, true}, {"Command6", false, true},
    };
    for (const auto &[name, grows, keepsRight] : anchored) {
        // Names missing from a subclass's table are skipped. The geometry stored here is the base
        // to which each resize adds the growth.
        if (auto *w = findChild<QWidget *>(QLatin1String(name)))
            m_anchored.append({w, w->geometry(), grows, keepsRight});
    }
    // A font wider than the design's widens the window until the buttons fit
    // beside each other under the chart.
    const QWidget *last = findChild<QWidget *>(QStringLiteral("Option7"));
    // Example: Option7 ends at x 620 and the chart at 600, so 20 pixels are lacking and the window
    // starts 20 wider than designed.
    const int lacking = last->geometry().right() - m_chart->geometry().right();
    if (lacking > 0) {
        // m_designed stays unchanged, so resizeEvent counts these extra pixels as growth. Growing
        // controls widen by them, and right-kept buttons move right by them.
        setMinimumWidth(m_designed.width() + lacking);
        resize(m_designed.width() + lacking, m_designed.height());
    }
}

void AnalysisWindow::lineUpChartTypes()
{
    // The chart-type buttons stand on one line, each as wide as its caption
    // needs, none over its neighbour's circle.
    const QList<const char *> names = {"Option3", "Option4", "Option5", "Option6", "Option7"};
    QList<QRadioButton *> buttons;
    int height = 0;
    for (const char *name : names) {
        auto *button = findChild<QRadioButton *>(QLatin1String(name));
        buttons << button;
        // One common height is used: the largest of any button's current or hinted height.
        height = std::max({height, button->height(), button->sizeHint().height()});
    }
    // The buttons start at the first button's position. Each next one begins after the previous
    // button's hint width plus a 120-twip gap: first at x 10, width 60, next at 70 plus the gap.
    const int top = buttons.first()->y();
    int left = buttons.first()->x();
    for (QRadioButton *button : std::as_const(buttons)) {
        const int width = button->sizeHint().width();
        button->setGeometry(left, top, width, height);
        left += width + Twips::px(120);
    }
}

void AnalysisWindow::resizeEvent(QResizeEvent *event)
{
    // more is never negative, because the minimum size is at least the designed size. Example: 100
    // wider and 50 taller grows each growing control by 100 by 50. Other controls move down 50,
    // and also right 100 only when keepsRight is set.
    const QSize more = size() - m_designed;
    for (const Anchored &a : std::as_const(m_anchored)) {
        if (a.grows)
            a.widget->resize(a.designed.size() + more);
        else
            a.widget->move(a.designed.topLeft() + QPoint(a.keepsRight ? more.width() : 0, more.height()));
    }
    QWidget::resizeEvent(event);
}

void AnalysisWindow::askBy(const QList<QWidget *> &options)
{
    // The subclass's options join the inputs that ShownRun reads, and are watched like the two
    // dates.
    m_askedBy << options;
    m_shown->watch(options);
}

int AnalysisWindow::selectedOption(const QString &arrayName) const
{
    // Tries indices 0, 1, 2 and so on until a name has no radio button. It returns the first
    // checked index, or -1 when none before that gap is checked.
    for (int i = 0;; ++i) {
        const auto *button = findChild<QRadioButton *>(Layout::arrayName(arrayName, i));
        if (!button)
            return -1;
        if (button->isChecked())
            return i;
    }
}

void AnalysisWindow::runAnalysis()
{
    // A second click while a run is still working does nothing.
    if (m_work->isRunning())
        return;
    const QDate first = m_first->date();
    if (!first.isValid()) {
        Messages::information(this, QStringLiteral("请输入有效的开始时间格式"));
        return;
    }
    const QDate last = m_last->date();
    if (!last.isValid()) {
        Messages::information(this, QStringLiteral("请输入有效的结束时间格式"));
        return;
    }
    // The same first and last day is allowed.
    if (last < first) {
        Messages::information(this, QStringLiteral("结束日期不能早于开始日期"));
        return;
    }
    QString openError;
    // Any error from opening the connection in use is carried into the aside work as the starting
    // text of done.error.
    const Db::Connection db = Db::inUse(&openError);
    struct Done
    {
        std::optional<Analysis::Outcome> outcome;
        QString error;
        Shown shown;
    };
    m_shown->start<Done>(
        db,
        [run = analysis({first, last}), openError](AsideWork::Control &control) {
            Done done;
            done.error = openError;
            // The run reads through its own read-only connection. Errors from opening it or from
            // the run itself end up in done.error.
            const Db::Connection aside = control.open(Db::Access::ReadOnly, &done.error);
            done.outcome = run(aside, [&](qint64 rows) { control.progress(rows); }, &done.error);
            // prepare is done inside the aside work, so splitting labels and converting line
            // breaks happen before the result returns.
            if (done.outcome)
                done.shown = prepared(*done.outcome);
            return done;
        },
        [this](Done done) {
            // No outcome means the run failed; the message shows whatever error text was
            // collected.
            if (!done.outcome) {
                Messages::critical(this, done.error, windowTitle());
                return;
            }
            showOutcome(*done.outcome, std::move(done.shown));
        });
}

AnalysisWindow::Shown AnalysisWindow::prepared(Analysis::Outcome &outcome)
{
    Shown shown;
    QStringList labels;
    labels.reserve(outcome.points.size());
    for (const Analysis::Point &p : outcome.points)
        labels << p.label;
    // Partings are computed here from every label, so the chart's feed does not compute them
    // again.
    shown.partings = ChartLabels::partings(labels);
    // The box keeps lines apart by its own line breaks; the outcome's lines
    // are taken, not copied.
    shown.table = std::exchange(outcome.table, QString());
    // Example: "\r\nA\r\nB" becomes "\nA\nB". Each line then starts with its break, and
    // fillTable's slicing relies on that.
    shown.table.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return shown;
}

void AnalysisWindow::freshTable()
{
    // A fresh document: the lines shown before, a million perhaps, are let
    // go away from the window's thread.
    // (The box's own first document goes with the change itself.)
    m_filling->stop();
    QTextDocument *before = m_table->document();
    // Only a document parented to the box is handed off here.
    const bool ours = before && before->parent() == m_table;
    auto *fresh = new QTextDocument(m_table);
    fresh->setDocumentLayout(new QPlainTextDocumentLayout(fresh));
    fresh->setDefaultFont(m_table->font());
    fresh->setUndoRedoEnabled(false);
    m_table->setDocument(fresh);
    if (ours) {
        before->setParent(nullptr);
        // Dropping its thread affinity lets a pool thread delete it.
        before->moveToThread(nullptr);
        QThreadPool::globalInstance()->start([before] { delete before; });
    }
    letGo(std::exchange(m_tableText, QString()));
    m_tableFilled = 0;
}

void AnalysisWindow::showNothing()
{
    freshTable();
    m_total1->clear();
    m_total2->clear();
    // An empty title and no points leave the chart empty.
    m_chart->feed({}, {});
}

void AnalysisWindow::showOutcome(const Analysis::Outcome &outcome, Shown shown)
{
    freshTable();
    // fillTable reads m_tableText from m_tableFilled onward. freshTable set m_tableFilled to 0,
    // and the text must be in place before start.
    m_tableText = std::move(shown.table);
    // A line a group, a million for the members of a large shop: the box
    // takes them a few milliseconds' worth at a time, the window answering
    // between.
    m_filling->start([this](qsizetype lines) { return fillTable(lines); });
    m_total1->setText(outcome.total1);
    m_total2->setText(outcome.total2);
    m_chart->feed(outcome.chartTitle, outcome.points, std::move(shown.partings));
    // Switches to the chart page.
    m_tabs->setCurrentIndex(1);
}

qsizetype AnalysisWindow::fillTable(qsizetype lines)
{
    // Reached on the call after the last slice. The text is freed and 0 reports the end.
    if (m_tableFilled >= m_tableText.size()) {
        // All in: the text is let go away from the window's thread.
        letGo(std::exchange(m_tableText, QString()));
        m_tableFilled = 0;
        return 0;
    }
    qsizetype to = m_tableFilled;
    qsizetype taken = 0;
    // Searching from to + 1 steps past the break at to, so each slice ends just before the next
    // break. With "\nA\nB" and one line per call, the first call inserts "\nA" and sets
    // m_tableFilled to 2. The next call inserts "\nB".
    for (; taken < lines && to < m_tableText.size(); ++taken) {
        const qsizetype next = m_tableText.indexOf(QLatin1Char('\n'), to + 1);
        to = next < 0 ? m_tableText.size() : next;
    }
    // Inserts at the document's end, whatever the user's cursor is.
    QTextCursor end(m_table->document());
    end.movePosition(QTextCursor::End);
    end.insertText(QStringView(m_tableText).sliced(m_tableFilled, to - m_tableFilled).toString());
    m_tableFilled = to;
    return taken;
}

bool AnalysisWindow::tableFilled() const
{
    // True once slicing has stopped, whether because all lines are in or because freshTable
    // stopped it.
    return !m_filling->isRunning();
}

QFont AnalysisWindow::tableFont()
{
    // Columns of the table line up in a font whose Chinese characters are two
    // Latin characters wide.
    return QFont(QStringLiteral("WenQuanYi Micro Hei Mono"), 9);
}

void AnalysisWindow::showEvent(QShowEvent *event)
{
    // Centred on the primary screen on the first show only; later shows keep the window's
    // position. With no primary screen, the position is left as it is.
    if (!m_centred) {
        m_centred = true;
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            QRect r = frameGeometry();
            r.moveCenter(screen->availableGeometry().center());
            move(r.topLeft());
        }
    }
    QWidget::showEvent(event);
}
