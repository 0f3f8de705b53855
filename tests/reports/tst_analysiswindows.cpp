/*
 * Drives the trend window (analyqs) and the composition window (salesGc) through their openers.
 * The tests fill the sales tables with fixed rows, pin the clock, type a date range, choose
 * options, click the run button and wait for the work done off the window's thread, then read the
 * table text, the totals and the chart. Chart checks go through drawn(), which lays the chart out
 * and sorts its scene items into bars, category labels and other texts. checkReadable and
 * labelPlaces build on it to require visible bars, distinct labels under their own bars that do
 * not overlap, and a layout that depends only on the window's size. Screenshots are saved only
 * when CLHY_TEST_SCREENSHOTS names a folder.
 */
#include "reports/analysalesgc.h"
#include "reports/analysalesqs.h"
#include "reports/analysischart.h"
#include "reports/analysiswindow.h"
#include "reports/analysisvalues.h"

#include "reportfixture.h"

#include "shared/data/values/clock.h"
#include "shared/data/sessions/database.h"
#include "shared/ui/openers.h"
#include "shared/ui/windowregistry.h"
#include "support/formdriver.h"
#include "support/messagerecorder.h"
#include "support/testenvironment.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QScrollBar>
#include <QRegularExpression>
#include <QTabWidget>
#include <QToolTip>
#include <QTest>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QLegend>
#include <QtCharts/QLineSeries>

namespace {

// The clock time pinned by most tests: the date boxes open at this day, and the trend rows of 2006
// all fall on or before it.
const QDateTime now(QDate(2006, 12, 31), QTime(10, 0));

// One member, 张三, with three sales: 5 March (total 100, paid 80), 20 March (50, 50) and 1 December
// (30, 0), each with its line under the same indexflag. By month that gives 150 sold with 20
// unpaid in March and 30 sold with 30 unpaid in December, so the totals are 180 and 50.
void addTrendRows(Db::Connection db)
{
    using namespace ReportFixture;
    const qint64 zhang = addMember(db, {{"HY_XM", "张三"}});
    addSale(db, QStringLiteral("2006-03-05|100|80|k1|%1").arg(zhang));
    addSale(db, QStringLiteral("2006-03-20|50|50|k2|%1").arg(zhang));
    addSale(db, QStringLiteral("2006-12-01|30|0|k3|%1").arg(zhang));
    addLine(db, "2006-03-05|咖啡|50|2|100|k1");
    addLine(db, "2006-03-20|茶|50|1.5|100|k2");
    addLine(db, "2006-12-01|咖啡|30|1|100|k3");
    // The product table feeds the product box, which then offers 咖啡 and 茶.
    insert(db, QStringLiteral("product"), {{"product", "咖啡"}});
    insert(db, QStringLiteral("product"), {{"product", "茶"}});
}

// The categories of the first horizontal axis when it is a bar category axis; otherwise, and when
// there is no horizontal axis, an empty list.
QStringList categoriesOf(AnalysisChart *chart)
{
    const auto axes = chart->chart()->axes(Qt::Horizontal);
    auto *axis = axes.isEmpty() ? nullptr : qobject_cast<QBarCategoryAxis *>(axes.first());
    return axis ? axis->categories() : QStringList{};
}

// Clicks the named radio button, so the window's click handlers run as they would for a user.
void check(QWidget *w, const char *option)
{
    w->findChild<QRadioButton *>(QLatin1String(option))->click();
}

// The colour a series paints in: its first bar set's, the line's or the area's; an invalid QColor
// for any other kind.
QColor seriesColour(QAbstractSeries *series)
{
    if (auto *bars = qobject_cast<QBarSeries *>(series))
        return bars->barSets().first()->color();
    if (auto *line = qobject_cast<QLineSeries *>(series))
        return line->color();
    if (auto *area = qobject_cast<QAreaSeries *>(series))
        return area->color();
    return {};
}

// The current tab of SSTab1: 0 for the options, which a refused run leaves showing, and 1 once a
// run completes.
int tabOf(QWidget *w)
{
    return w->findChild<QTabWidget *>(QStringLiteral("SSTab1"))->currentIndex();
}


// The analysis window an opener showed.
AnalysisWindow *shownAnalysis()
{
    // Goes through the visible top-level widgets, so either analysis window is found through their
    // common base; nullptr when none is shown.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *w = qobject_cast<AnalysisWindow *>(top); w && w->isVisible())
            return w;
    }
    return nullptr;
}

// Sales of every day from `first` to `last`, one of each buyer a day (none:
// sales without a member), each of a different amount.
void addDailySales(Db::Connection db, QDate first, QDate last, const QStringList &members, int amount = 10)
{
    // One transaction for all rows, so a thousand days of sales commit at once; a failed commit
    // fails the test.
    Db::Transaction filling(db);
    QList<qint64> buyers;
    for (const QString &name : members)
        buyers << ReportFixture::addMember(db, {{"HY_XM", name}});
    int key = 0;
    for (QDate day = first; day <= last; day = day.addDays(1)) {
        // At least one sale a day, one without a member when members is empty.
        for (qsizetype b = 0; b < std::max<qsizetype>(1, buyers.size()); ++b) {
            // Total and paid are equal: amount + day of month + 7 × buyer index, e.g. 10 + 5 + 7 =
            // 22 for the second buyer on the 5th; key numbers the sales k1, k2 and onward.
            const QString row = QStringLiteral("%1|%2|%2|k%3").arg(day.toString(Qt::ISODate)).arg(amount + day.day() + 7 * b).arg(++key);
            ReportFixture::addSale(db, buyers.isEmpty() ? row : row + QStringLiteral("|%1").arg(buyers.at(b)));
        }
    }
    QVERIFY(filling.commit());
}

// Opens an analysis, runs it over a range with an option chosen, and gives
// the window shown.
AnalysisWindow *runAnalysis(const QString &command, const QString &option, QDate first, QDate last)
{
    Openers::run(command);
    AnalysisWindow *w = shownAnalysis();
    if (!w)
        return nullptr;
    // Both dates are typed before the option is chosen and Command3 starts the run.
    Kit::type(w, {{"text1", first}, {"text2", last}});
    check(w, qPrintable(option));
    Kit::click(w, QStringLiteral("Command3"));
    // The run is done away from the window's thread.
    if (!Kit::waitForWork(w))
        return nullptr;
    return w;
}

// Removes zero-width spaces (U+200B), so written labels and category names compare with the
// points' labels as plain text.
QString withoutMarks(QString text)
{
    return text.remove(QChar(0x200B));
}

// What the chart shows once laid out: its bars (in the series' colour, from
// left to right) and the labels written under them, each with the index of
// its group among those shown; and what the other texts say.
struct Drawn
{
    // Bars in the series' colour, sorted left to right, so bars.at(i) stands for the i-th shown
    // group.
    QList<QRectF> bars;
    QList<QGraphicsTextItem *> labels; // of the category axis
    // Parallel to labels; groups[i] indexes the shown categories, so its point is firstShown() +
    // groups[i].
    QList<qsizetype> groups;           // of each label, among those shown
    QStringList others;                // the title, the value axis
};

// Reads the chart as drawn: visible rects filled in the bar set's colour are bars, and visible
// non-empty texts are axis labels when they name a shown category, other texts otherwise.
Drawn drawn(AnalysisChart *chart)
{
    // The chart lays itself out on the next turn, and drops the items of
    // the axes it replaced later still.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Renders the chart, so the items read below are those of a full paint.
    chart->grab();
    Drawn out;
    auto *set = qobject_cast<QBarSeries *>(chart->series())->barSets().first();
    QStringList categories;
    for (const QString &c : categoriesOf(chart))
        categories << withoutMarks(c);
    for (QGraphicsItem *item : chart->scene()->items()) {
        if (!item->isVisible())
            continue;
        // Legend items are skipped: the legend's marker takes the set's colour and would count as
        // a bar.
        if (chart->chart()->legend()->isAncestorOf(item))
            continue;
        if (auto *rect = qgraphicsitem_cast<QGraphicsRectItem *>(item)) {
            // A rect counts as a bar only when filled in the set's colour, which leaves background
            // and plot-area rects out.
            if (rect->brush().color() == set->color())
                out.bars << rect->sceneBoundingRect();
        } else if (auto *text = qgraphicsitem_cast<QGraphicsTextItem *>(item)) {
            const QString written = withoutMarks(text->toPlainText());
            if (written.isEmpty())
                continue;
            // A text naming a shown category is an axis label, tagged with that category's index;
            // the rest are the title and the value axis's texts.
            if (const qsizetype group = categories.indexOf(written); group >= 0) {
                out.labels << text;
                out.groups << group;
            } else {
                out.others << written;
            }
        }
    }
    // Scene items come in no fixed order, so the bars are sorted by left edge to line up with the
    // categories.
    std::sort(out.bars.begin(), out.bars.end(), [](const QRectF &a, const QRectF &b) { return a.left() < b.left(); });
    return out;
}

// Whether a written label names `label`: whole, or pieces of it in their
// order around "…", starting with its start when it does not start with
// "…", ending with its end when it does not end with it.
bool names(const QString &written, const QString &label)
{
    // Example: label 会员0001号张三丁 has ten characters; written 会员…张三丁 splits into 会员 and 张三丁. The
    // first piece is the label's start, so at = 2; the last piece is found by lastIndexOf at 7,
    // not before at, so at = 10, the label's size, and the label is named.
    if (written == label)
        return true;
    const QStringList pieces = written.split(QChar(0x2026));
    // A text with no "…" that is not the label does not match, and neither does a lone "…"; a
    // leading "…" makes the first piece empty, which every label starts with.
    if (pieces.size() < 2 || !label.startsWith(pieces.first()) || written == QString(QChar(0x2026)))
        return false;
    qsizetype at = pieces.first().size();
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        if (pieces.at(i).isEmpty())
            continue;
        // Middle pieces are searched left to right from at; the last one from the end, so it can
        // land on the label's end even where the same text appears earlier.
        const qsizetype found = i + 1 == pieces.size() ? label.lastIndexOf(pieces.at(i)) : label.indexOf(pieces.at(i), at);
        if (found < at)
            return false;
        at = found + pieces.at(i).size();
    }
    // A written text ending in "…" leaves the last piece empty and accepts any rest of the label;
    // otherwise the pieces must reach the label's end.
    return !pieces.last().isEmpty() ? at == label.size() : true;
}

// Every bar shown stands out, every label written is its own, names its
// own group and stands under its bar, and no two labels overlap.
void checkReadable(AnalysisChart *chart, const QList<Analysis::Point> &points)
{
    const Drawn d = drawn(chart);
    // One drawn bar for each shown group.
    QCOMPARE(d.bars.size(), chart->shownCount());
    for (const QRectF &bar : d.bars)
        QVERIFY2(bar.width() >= 4 && bar.height() >= 1, qPrintable(QStringLiteral("%1 x %2").arg(bar.width()).arg(bar.height())));
    QStringList written;
    for (QGraphicsTextItem *label : d.labels)
        written << withoutMarks(label->toPlainText());
    // Labels may be thinned, but at least five are written, or all of them when fewer groups are
    // shown.
    QVERIFY2(written.size() >= std::min<qsizetype>(5, chart->shownCount()), qPrintable(written.join(',')));
    // No two written labels carry the same text.
    QCOMPARE(QSet<QString>(written.begin(), written.end()).size(), written.size());
    for (qsizetype i = 0; i < d.labels.size(); ++i) {
        const qsizetype group = d.groups.at(i);
        const QString label = points.at(chart->firstShown() + group).label;
        QVERIFY2(names(written.at(i), label), qPrintable(written.at(i) + " / " + label));
        const QRectF bar = d.bars.at(group);
        const double centre = d.labels.at(i)->sceneBoundingRect().center().x();
        // The label's centre must lie within the bar, or at most a quarter of the bar's width
        // beyond either side.
        QVERIFY2(centre > bar.left() - bar.width() / 4 && centre < bar.right() + bar.width() / 4,
                 qPrintable(QStringLiteral("%1 at %2, its bar %3 to %4").arg(written.at(i)).arg(centre).arg(bar.left()).arg(bar.right())));
    }
    for (qsizetype i = 0; i < d.labels.size(); ++i) {
        for (qsizetype j = i + 1; j < d.labels.size(); ++j) {
            // Each rect shrinks by one unit on every side, so labels that only touch do not count
            // as overlapping.
            const QRectF a = d.labels.at(i)->sceneBoundingRect().adjusted(1, 1, -1, -1);
            const QRectF b = d.labels.at(j)->sceneBoundingRect().adjusted(1, 1, -1, -1);
            QVERIFY2(!a.intersects(b), qPrintable(written.at(i) + " / " + written.at(j)));
        }
    }
}

// Each label written, with where it stands.
QStringList labelPlaces(AnalysisChart *chart)
{
    // Each label becomes "group text at x,y wxh" with rounded numbers, so two layouts can be
    // compared as lists.
    const Drawn d = drawn(chart);
    QStringList out;
    for (qsizetype i = 0; i < d.labels.size(); ++i) {
        const QRectF r = d.labels.at(i)->sceneBoundingRect();
        out << QStringLiteral("%1 %2 at %3,%4 %5x%6")
                   .arg(d.groups.at(i))
                   .arg(withoutMarks(d.labels.at(i)->toPlainText()))
                   .arg(qRound(r.x()))
                   .arg(qRound(r.y()))
                   .arg(qRound(r.width()))
                   .arg(qRound(r.height()));
    }
    // Sorted, so the list does not depend on the order of the scene's items.
    out.sort();
    return out;
}

void saveShot(QWidget *w, const QString &name)
{
    // Nothing is written unless CLHY_TEST_SCREENSHOTS names a folder.
    const QString folder = qEnvironmentVariable("CLHY_TEST_SCREENSHOTS");
    if (!folder.isEmpty())
        w->grab().save(QStringLiteral("%1/%2.png").arg(folder, name));
}

} // namespace

class TestAnalysisWindows : public QObject
{
    Q_OBJECT
private slots:
    // The trend window opens on its first tab with the first option of each group chosen, both
    // dates at the pinned day, the product box hidden and no chart kind chosen.
    void trendOpensOnItsOptionsAtToday()
    {
        TestEnvironment env;
        env.useLocalDatabase();
        Clock::Pinned pinned(now);
        TestEnvironment::loginAsAdministrator();
        QVERIFY(Openers::run(QStringLiteral("analyqs")));
        auto *w = WindowRegistry::find<AnalySalesQs>();
        QVERIFY(w && w->isVisible());
        QCOMPARE(w->windowTitle(), QStringLiteral("消费趋势分析"));
        QCOMPARE(tabOf(w), 0);
        auto *tabs = w->findChild<QTabWidget *>(QStringLiteral("SSTab1"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("图形分析"));
        QVERIFY(w->findChild<QRadioButton *>(QStringLiteral("Option1_0"))->isChecked());
        QVERIFY(w->findChild<QRadioButton *>(QStringLiteral("Option2_0"))->isChecked());
        QVERIFY(w->findChild<QComboBox *>(QStringLiteral("Combo1"))->isHidden());
        QCOMPARE(w->findChild<QDateEdit *>(QStringLiteral("text1"))->date(), now.date());
        QCOMPARE(w->findChild<QDateEdit *>(QStringLiteral("text2"))->date(), now.date());
        for (const char *type : {"Option3", "Option4", "Option5", "Option6", "Option7"})
            QVERIFY(!w->findChild<QRadioButton *>(QLatin1String(type))->isChecked());
        QCOMPARE(Kit::textOf(w, QStringLiteral("Command3")), QStringLiteral("分   析"));
    }

    // Runs by month from 1 January to the pinned day (text2 keeps its default) and checks the
    // table, both totals, and one bar set of 150 and 30 under the two months.
    void monthlyTrendShowsTableTotalsAndChart()
    {
        TestEnvironment env;
        addTrendRows(env.useLocalDatabase());
        Clock::Pinned pinned(now);
        TestEnvironment::loginAsAdministrator();
        Openers::run(QStringLiteral("analyqs"));
        auto *w = WindowRegistry::find<AnalySalesQs>();
        Kit::type(w, {{"text1", QDate(2006, 1, 1)}});
        check(w, "Option1_1");
        Kit::click(w, QStringLiteral("Command3"));
        QVERIFY(Kit::waitForWork(w));

        QCOMPARE(tabOf(w), 1);
        QCOMPARE(Kit::textOf(w, QStringLiteral("Text3")),
                 QStringLiteral("\n  月 份       销售金额      未付金额      销售数量"
                                "\n2006-3      150              20               4"
                                "\n2006-12      30              30               1"));
        QCOMPARE(Kit::textOf(w, QStringLiteral("Label3")), QStringLiteral("总金额：180"));
        QCOMPARE(Kit::textOf(w, QStringLiteral("Label4")), QStringLiteral("未付金额：50"));
        AnalysisChart *chart = w->chart();
        QCOMPARE(chart->chart()->title(), QStringLiteral("按月份统计"));
        QVERIFY(chart->chart()->legend()->isVisible());
        auto *bars = qobject_cast<QBarSeries *>(chart->series());
        QVERIFY(bars);
        QCOMPARE(bars->barSets().size(), 1);
        QCOMPARE(bars->barSets().first()->label(), QStringLiteral("销售额"));
        QCOMPARE(bars->barSets().first()->count(), 2);
        QCOMPARE(bars->barSets().first()->at(0), 150.0);
        QCOMPARE(bars->barSets().first()->at(1), 30.0);
        QCOMPARE(categoriesOf(chart), (QStringList{"2006-3", "2006-12"}));
    }

    // Option3 and Option4 give bars, Option5 a line, Option6 and Option7 an area.
    void chartButtonsSetTheKindAndItStays_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("seriesType");

        QTest::newRow("三维直方图: bars") << "Option3" << int(QAbstractSeries::SeriesTypeBar);
        QTest::newRow("二维直方图: bars") << "Option4" << int(QAbstractSeries::SeriesTypeBar);
        QTest::newRow("三维折线图: a line") << "Option5" << int(QAbstractSeries::SeriesTypeLine);
        QTest::newRow("三维面积图: an area") << "Option6" << int(QAbstractSeries::SeriesTypeArea);
        QTest::newRow("二维面积图: an area") << "Option7" << int(QAbstractSeries::SeriesTypeArea);
    }

    void chartButtonsSetTheKindAndItStays()
    {
        QFETCH(QString, button);
        TestEnvironment env;
        addTrendRows(env.useLocalDatabase());
        Clock::Pinned pinned(now);
        TestEnvironment::loginAsAdministrator();
        Openers::run(QStringLiteral("salesGc"));
        auto *w = WindowRegistry::find<AnalySalesGc>();
        Kit::type(w, {{"text1", QDate(2006, 1, 1)}});
        // Something else first, so that each button is seen to change the kind.
        check(w, button == QLatin1String("Option5") ? "Option7" : "Option5");
        check(w, qPrintable(button));
        // The kind is read before the run and again after it, so a run keeps the chosen kind.
        QTEST(int(w->chart()->series()->type()), "seriesType");
        Kit::click(w, QStringLiteral("Command3"));
        QVERIFY(Kit::waitForWork(w));
        QTEST(int(w->chart()->series()->type()), "seriesType");
        QCOMPARE(w->chart()->series()->name(), QStringLiteral("销售额"));
        // The composition opens by product (Option1_0), so the groups are the two products sold
        // since 1 January.
        QCOMPARE(categoriesOf(w->chart()), (QStringList{"咖啡", "茶"}));
    }

    void anOffscreenChartIsNotBlank()
    {
        TestEnvironment env;
        addTrendRows(env.useLocalDatabase());
        Clock::Pinned pinned(now);
        TestEnvironment::loginAsAdministrator();
        Openers::run(QStringLiteral("analyqs"));
        auto *w = WindowRegistry::find<AnalySalesQs>();
        Kit::type(w, {{"text1", QDate(2006, 1, 1)}});
        check(w, "Option1_1");
        Kit::click(w, QStringLiteral("Command3"));
        QVERIFY(Kit::waitForWork(w));
        for (const char *type : {"Option4", "Option5", "Option6"}) {
            check(w, type);
            QCoreApplication::processEvents(); // the chart lays itself out on the next turn
            // Converted to RGB32, so each scan line can be read as QRgb values.
            const QImage image = w->chart()->grab().toImage().convertToFormat(QImage::Format_RGB32);
            QVERIFY(!image.isNull());
            // The bars, line or area show in the series' colour.
            const QColor colour = seriesColour(w->chart()->series());
            int painted = 0;
            int samples = 0;
            for (int y = 0; y < image.height(); ++y) {
                const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
                for (int x = 0; x < image.width(); ++x, ++samples) {
                    const QRgb c = row[x];
                    // A pixel counts as painted when its red, green and blue differ from the
                    // series' colour by less than 30 in sum.
                    if (qAbs(qRed(c) - colour.red()) + qAbs(qGreen(c) - colour.green()) + qAbs(qBlue(c) - colour.blue()) < 30)
                        ++painted;
                }
            }
            // A line covers little of the image, so more than 100 such pixels suffice; bars and
            // areas need more than a twentieth of all pixels.
            const int least = QLatin1String(type) == QLatin1String("Option5") ? 100 : samples / 20;
            QVERIFY2(painted > least, qPrintable(QStringLiteral("%1: %2 of %3").arg(type).arg(painted).arg(samples)));
        }
    }

    // However many groups a range gives, the chart shows bars and labels
    // one can read: as many as its width holds, the others a scroll away,
    // more of them in a larger window.
    void longRangesStayReadable_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("option");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<QStringList>("members"); // each buys every day; none: sales without a member
        QTest::addColumn<int>("groups");
        const QDate first(2004, 1, 1);
        // January 2004 to September 2006 makes 33 months.
        QTest::newRow("monthly trend over 33 months") << "analyqs" << "Option1_1" << QDate(2006, 9, 30) << QStringList() << 33;
        // first.addDays(999) ends the range on its 1000th day.
        QTest::newRow("daily trend over 1000 days") << "analyqs" << "Option1_2" << first.addDays(999) << QStringList() << 1000;
        // Three members whose names share all but their last three characters, one group each.
        QTest::newRow("composition by three members alike")
            << "salesGc" << "Option1_1" << QDate(2004, 1, 31)
            << QStringList{"会员00012345号张三丰", "会员00012345号李四光", "会员00012345号王五月"} << 3;
    }
    void longRangesStayReadable()
    {
        QFETCH(QString, command);
        QFETCH(QString, option);
        QFETCH(QDate, last);
        QFETCH(QStringList, members);
        QFETCH(int, groups);
        TestEnvironment env;
        const QDate first(2004, 1, 1);
        addDailySales(env.useLocalDatabase(), first, last, members);
        Clock::Pinned pinned(QDateTime(last, QTime(10, 0)));
        TestEnvironment::loginAsAdministrator();
        AnalysisWindow *w = runAnalysis(command, option, first, last);
        QVERIFY(w);
        AnalysisChart *chart = w->chart();
        const QList<Analysis::Point> points = chart->points();
        QScrollBar *scroll = chart->scrollBar();
        // The scroll bar shows exactly when fewer groups are shown than there are.
        QCOMPARE(scroll->isVisibleTo(chart), chart->shownCount() < groups);
        // The scroll range and the shown count cover every group together: were 40 of 1000 shown,
        // the maximum would be 960.
        QCOMPARE(scroll->maximum() + chart->shownCount(), groups);
        QCOMPARE(points.size(), groups);
        // Checked at the size the window opens in and at 1200 × 760.
        for (const QSize size : {w->size(), QSize(1200, 760)}) {
            w->resize(size);
            QCOMPARE(w->size(), size);
            // At the start, middle and end of the scroll range.
            for (const int at : {0, scroll->maximum() / 2, scroll->maximum()}) {
                scroll->setValue(at);
                checkReadable(chart, points);
                if (at == 0)
                    saveShot(w, QStringLiteral("%1-%2x%3").arg(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-')).arg(size.width()).arg(size.height()));
            }
        }
        // After the resize the chart is more than 1000 wide, so it grew with the window.
        QVERIFY(chart->width() > 1000);
    }

    // The chart is drawn for the size the window has, however it got there:
    // enlarged, a range whose labels stood upright or thinned gets each
    // group's label side by side under its bar where they fit; shrunk again
    // it is drawn as it was at that size, its labels apart; a range shown
    // whole in the large window shows what the small one holds.
    void chartDrawnForTheSizeItHas_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<int>("groups");
        QTest::addColumn<bool>("everyLabelLarge"); // each group's label side by side in the large window
        // Twenty months fit side by side in the large window, so every label lies flat there.
        QTest::newRow("20 months") << "Option1_1" << QDate(2005, 8, 31) << 20 << true;
        // 2004 is a leap year, so 1 January to 20 March is 31 + 29 + 20 = 80 days.
        QTest::newRow("80 days") << "Option1_2" << QDate(2004, 3, 20) << 80 << false;
    }
    void chartDrawnForTheSizeItHas()
    {
        QFETCH(QString, option);
        QFETCH(QDate, last);
        QFETCH(int, groups);
        QFETCH(bool, everyLabelLarge);
        TestEnvironment env;
        const QDate first(2004, 1, 1);
        addDailySales(env.useLocalDatabase(), first, last, {});
        Clock::Pinned pinned(QDateTime(last, QTime(10, 0)));
        TestEnvironment::loginAsAdministrator();
        AnalysisWindow *w = runAnalysis(QStringLiteral("analyqs"), option, first, last);
        QVERIFY(w);
        AnalysisChart *chart = w->chart();
        const QList<Analysis::Point> points = chart->points();
        QCOMPARE(points.size(), groups);
        // The opening size, kept so the window can go back to it.
        const QSize small = w->size();
        const QSize large(1400, 800);

        checkReadable(chart, points);
        const qsizetype shownSmall = chart->shownCount();
        const QStringList placesSmall = labelPlaces(chart);
        QVERIFY(shownSmall <= groups);

        w->resize(large);
        checkReadable(chart, points);
        // In 1400 × 800 every group of both ranges is shown and no scroll bar appears.
        QCOMPARE(chart->shownCount(), groups);
        QVERIFY(!chart->scrollBar()->isVisibleTo(chart));
        const Drawn big = drawn(chart);
        QVERIFY2(big.bars.first().width() > 2 * drawn(chart).bars.first().width() / 3, "bars fill the wider chart");
        if (everyLabelLarge) {
            // One label per group, each wider than tall, so lying flat rather than standing
            // upright.
            QCOMPARE(big.labels.size(), groups);
            for (QGraphicsTextItem *label : big.labels)
                QVERIFY2(label->sceneBoundingRect().width() > label->sceneBoundingRect().height(),
                         qPrintable(label->toPlainText()));
        }
        const QStringList placesLarge = labelPlaces(chart);
        if (QLatin1String(QTest::currentDataTag()) == QLatin1String("20 months"))
            saveShot(w, QStringLiteral("trend-enlarged"));

        w->resize(small);
        checkReadable(chart, points);
        // Back at the opening size the same number of groups shows and each label stands where it
        // stood before, so the drawing depends on the size alone, not on the sizes passed through.
        QCOMPARE(chart->shownCount(), shownSmall);
        QCOMPARE(labelPlaces(chart), placesSmall);

        w->resize(large);
        // Enlarged once more, the labels stand exactly as in the first large drawing.
        QCOMPARE(labelPlaces(chart), placesLarge);
    }

    // At the size the window opens in, a composition names each bar it
    // shows by a label of its own, taken from its group's name where the
    // names differ, and pointing at a bar names it whole with its amount.
    void compositionLabelsTellTheBarsApart_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QStringList>("names");
        const QString given = QStringLiteral("张三李四王五赵六钱七孙八周九吴十郑一冯二陈三褚四卫五蒋六沈七韩八杨九朱十秦一尤二许三何四吕五施六孔七曹八严九华十");
        QStringList members;
        // Names such as 会员0001号张三丁: a number padded with zeros to four digits, two characters of
        // given, then 丁, so all thirty share their start and their end.
        for (int i = 0; i < 30; ++i)
            members << QStringLiteral("会员%1号%2丁").arg(i + 1, 4, 10, QLatin1Char('0')).arg(given.mid(2 * i, 2));
        QTest::newRow("30 members alike at both ends") << "Option1_1" << members;
        QTest::newRow("products alike at both ends")
            << "Option1_0"
            << QStringList{"可口可乐330ml罐装", "可口可乐500ml罐装", "可口可乐330ml瓶装", "可口可乐1.25L瓶装", "雪碧330ml罐装", "雪碧500ml瓶装"};
    }
    void compositionLabelsTellTheBarsApart()
    {
        QFETCH(QString, option);
        QFETCH(QStringList, names);
        TestEnvironment env;
        Db::Connection db = env.useLocalDatabase();
        const QDate day(2004, 1, 1);
        if (option == QLatin1String("Option1_1")) {
            // Each member buys once on that day.
            addDailySales(db, day, day, names);
        } else {
            for (int i = 0; i < names.size(); ++i)
                ReportFixture::addLine(db, QStringLiteral("2004-01-01|%1|%2|1|100|k%3").arg(names.at(i)).arg(20 + 3 * i).arg(i));
        }
        Clock::Pinned pinned(QDateTime(day, QTime(10, 0)));
        TestEnvironment::loginAsAdministrator();
        AnalysisWindow *w = runAnalysis(QStringLiteral("salesGc"), option, day, day);
        QVERIFY(w);
        AnalysisChart *chart = w->chart();
        const QList<Analysis::Point> points = chart->points();
        QCOMPARE(points.size(), names.size());
        QScrollBar *scroll = chart->scrollBar();
        // At both ends of the scroll range, every bar shown carries its own label.
        for (const int at : {0, scroll->maximum()}) {
            scroll->setValue(at);
            checkReadable(chart, points);
            QCOMPARE(drawn(chart).labels.size(), chart->shownCount());
        }
        if (option == QLatin1String("Option1_1"))
            saveShot(w, QStringLiteral("composition-by-member"));

        scroll->setValue(0);
        const Drawn d = drawn(chart);
        // Hovers over the middle bar shown and waits for its tooltip: the full label, a full-width
        // colon, and the amount as AnalysisValues::numberText writes it.
        const qsizetype pointed = d.bars.size() / 2;
        const QPoint at = chart->mapFromScene(d.bars.at(pointed).center());
        QTest::mouseMove(chart->viewport(), at);
        const Analysis::Point &p = points.at(chart->firstShown() + pointed);
        QTRY_COMPARE(QToolTip::text(), QStringLiteral("%1：%2").arg(p.label, AnalysisValues::numberText(p.value)));
    }

    // The value axis reads in plain numbers, with the decimals its steps
    // need, however large or small the amounts.
    void valueAxisReadsPlainNumbers_data()
    {
        // Three months' totals, with the largest last.
        QTest::addColumn<QStringList>("amounts"); // of three months
        QTest::newRow("millions") << QStringList{"1200000", "2500000", "3000000"};
        QTest::newRow("ten millions") << QStringList{"12000000", "25000000", "43000000"};
        QTest::newRow("cents") << QStringList{"0.2", "0.35", "0.5"};
    }
    void valueAxisReadsPlainNumbers()
    {
        QFETCH(QStringList, amounts);
        TestEnvironment env;
        Db::Connection db = env.useLocalDatabase();
        for (int i = 0; i < amounts.size(); ++i)
            ReportFixture::addSale(db, QStringLiteral("2006-%1-05|%2|%2|k%1").arg(i + 1).arg(amounts.at(i)));
        Clock::Pinned pinned(now);
        TestEnvironment::loginAsAdministrator();
        AnalysisWindow *w = runAnalysis(QStringLiteral("analyqs"), QStringLiteral("Option1_1"), QDate(2006, 1, 1), QDate(2006, 12, 31));
        QVERIFY(w);
        QStringList axis = drawn(w->chart()).others;
        // Dropping the title leaves the value axis's texts.
        axis.removeAll(w->chart()->chart()->title());
        QVERIFY(axis.size() >= 3);
        // A plain number: an optional minus, digits, and optionally a point with more digits; no
        // grouping, exponent or unit passes.
        const QRegularExpression plain(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
        double highest = 0;
        for (const QString &text : std::as_const(axis)) {
            QVERIFY2(plain.match(text).hasMatch(), qPrintable(text));
            highest = std::max(highest, text.toDouble());
        }
        QCOMPARE(QSet<QString>(axis.begin(), axis.end()).size(), axis.size());
        // The axis must reach at least the largest amount, with no two steps written alike.
        QVERIFY2(highest >= amounts.last().toDouble(), qPrintable(axis.join(' ')));
    }

    void endBeforeStartSaysSo_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("trend") << "analyqs";
        QTest::newRow("composition") << "salesGc";
    }
    void endBeforeStartSaysSo()
    {
        QFETCH(QString, command);
        TestEnvironment env;
        addTrendRows(env.useLocalDatabase());
        Clock::Pinned pinned(now);
        TestEnvironment::loginAsAdministrator();
        Openers::run(command);
        AnalysisWindow *w = shownAnalysis();
        QVERIFY(w);
        // The end, 5 March, lies before the start, 1 December.
        Kit::type(w, {{"text1", QDate(2006, 12, 1)}, {"text2", QDate(2006, 3, 5)}});
        Kit::click(w, QStringLiteral("Command3"));
        QVERIFY(Kit::waitForWork(w));
        // The only message says the end may not be before the start; the window stays on the
        // options tab and the chart has no points.
        QCOMPARE(env.messages().texts(), QStringList{QStringLiteral("结束日期不能早于开始日期")});
        QCOMPARE(tabOf(w), 0);
        QVERIFY(w->chart()->points().isEmpty());
    }

    void productBoxOffersEveryProduct()
    {
        TestEnvironment env;
        addTrendRows(env.useLocalDatabase());
        Clock::Pinned pinned(now);
        TestEnvironment::loginAsAdministrator();
        Openers::run(QStringLiteral("analyqs"));
        auto *w = WindowRegistry::find<AnalySalesQs>();
        // Option2_1 shows the product box with the product table's names; Option2_0 hides it again
        // below.
        check(w, "Option2_1");
        QVERIFY(!w->findChild<QComboBox *>(QStringLiteral("Combo1"))->isHidden());
        QCOMPARE(Kit::items(w, QStringLiteral("Combo1")), (QStringList{"咖啡", "茶"}));
        Kit::type(w, {{"text1", QDate(2006, 1, 1)}, {"Combo1", "咖啡"}});
        Kit::click(w, QStringLiteral("Command3"));
        QVERIFY(Kit::waitForWork(w));
        // Coffee sold 2 at 50 and 1 at 30: a total of 130 and a quantity of 3.
        QCOMPARE(Kit::textOf(w, QStringLiteral("Label3")), QStringLiteral("总金额：130"));
        QCOMPARE(Kit::textOf(w, QStringLiteral("Label4")), QStringLiteral("总数量：3"));
        check(w, "Option2_0");
        QVERIFY(w->findChild<QComboBox *>(QStringLiteral("Combo1"))->isHidden());
    }

    void compositionByMemberNamesItsGroups()
    {
        TestEnvironment env;
        addTrendRows(env.useLocalDatabase());
        Clock::Pinned pinned(now);
        TestEnvironment::loginAsAdministrator();
        Openers::run(QStringLiteral("salesGc"));
        auto *w = WindowRegistry::find<AnalySalesGc>();
        QCOMPARE(w->windowTitle(), QStringLiteral("消费构成分析"));
        QVERIFY(w->findChild<QRadioButton *>(QStringLiteral("Option1_0"))->isChecked());
        // From 20 March the member's sales are 50 paid in full and 30 unpaid: a total of 80 with
        // 30 unpaid.
        Kit::type(w, {{"text1", QDate(2006, 3, 20)}});
        check(w, "Option1_1");
        Kit::click(w, QStringLiteral("Command3"));
        QVERIFY(Kit::waitForWork(w));
        QCOMPARE(tabOf(w), 1);
        QCOMPARE(w->chart()->chart()->title(), QStringLiteral("按客户统计"));
        QCOMPARE(categoriesOf(w->chart()), QStringList{"张三"});
        QCOMPARE(Kit::textOf(w, QStringLiteral("Label3")), QStringLiteral("总金额：80"));
        QCOMPARE(Kit::textOf(w, QStringLiteral("Label4")), QStringLiteral("未付金额：30"));
    }

    void aFailedRunSaysWhyAndKeepsWhatShows()
    {
        TestEnvironment env;
        Db::Connection db = env.useLocalDatabase();
        addTrendRows(db);
        Clock::Pinned pinned(now);
        TestEnvironment::loginAsAdministrator();
        Openers::run(QStringLiteral("analyqs"));
        auto *w = WindowRegistry::find<AnalySalesQs>();
        Kit::type(w, {{"text1", QDate(2006, 1, 1)}});
        Kit::click(w, QStringLiteral("Command3"));
        QVERIFY(Kit::waitForWork(w));
        // Dropping the sales table after a good run makes the next run fail.
        Db::run(db, {QStringLiteral("drop table sales"), {}});
        Kit::click(w, QStringLiteral("Command3"));
        QVERIFY(Kit::waitForWork(w));
        QCOMPARE(env.messages().last().icon, Messages::Icon::Critical);
        QCOMPARE(env.messages().last().title, QStringLiteral("消费趋势分析"));
        QVERIFY(env.messages().last().text.startsWith(QStringLiteral("读取数据失败")));
        // The failure comes as a critical message titled like the window, and the earlier run's
        // totals stay on show.
        QCOMPARE(Kit::textOf(w, QStringLiteral("Label3")), QStringLiteral("总金额：180"));
    }

    void closeButtonsClose_data()
    {
        // Command4, Command5 and Command6 sit on the options, table and chart tabs, and each
        // closes the window.
        QTest::addColumn<QString>("button");
        QTest::newRow("options") << "Command4";
        QTest::newRow("table") << "Command5";
        QTest::newRow("chart") << "Command6";
    }

    void closeButtonsClose()
    {
        QFETCH(QString, button);
        TestEnvironment env;
        env.useLocalDatabase();
        TestEnvironment::loginAsAdministrator();
        Openers::run(QStringLiteral("analyqs"));
        Kit::click(WindowRegistry::find<AnalySalesQs>(), button);
        QVERIFY(!WindowRegistry::isOpen<AnalySalesQs>());
    }
};

// QTEST_MAIN makes a full QApplication, which the windows and their charts need.
QTEST_MAIN(TestAnalysisWindows)
#include "tst_analysiswindows.moc"
