#include "reports/analysalesgc.h"
#include "reports/analysalesqs.h"
#include "reports/analysischart.h"

#include "reportfixture.h"

#include "shared/data/clock.h"
#include "shared/ui/openers.h"
#include "shared/ui/windowregistry.h"
#include "support/formdriver.h"
#include "support/messagerecorder.h"
#include "support/testenvironment.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QLegend>
#include <QtCharts/QLineSeries>

namespace {

const QDateTime now(QDate(2006, 12, 31), QTime(10, 0));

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
    insert(db, QStringLiteral("product"), {{"product", "咖啡"}});
    insert(db, QStringLiteral("product"), {{"product", "茶"}});
}

QStringList categoriesOf(AnalysisChart *chart)
{
    const auto axes = chart->chart()->axes(Qt::Horizontal);
    auto *axis = axes.isEmpty() ? nullptr : qobject_cast<QBarCategoryAxis *>(axes.first());
    return axis ? axis->categories() : QStringList{};
}

void check(QWidget *w, const char *option)
{
    w->findChild<QRadioButton *>(QLatin1String(option))->click();
}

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

int tabOf(QWidget *w)
{
    return w->findChild<QTabWidget *>(QStringLiteral("SSTab1"))->currentIndex();
}

} // namespace

class TestAnalysisWindows : public QObject
{
    Q_OBJECT
private slots:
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
        QTEST(int(w->chart()->series()->type()), "seriesType");
        Kit::click(w, QStringLiteral("Command3"));
        QTEST(int(w->chart()->series()->type()), "seriesType");
        QCOMPARE(w->chart()->series()->name(), QStringLiteral("销售额"));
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
        for (const char *type : {"Option4", "Option5", "Option6"}) {
            check(w, type);
            QCoreApplication::processEvents(); // the chart lays itself out on the next turn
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
                    if (qAbs(qRed(c) - colour.red()) + qAbs(qGreen(c) - colour.green()) + qAbs(qBlue(c) - colour.blue()) < 30)
                        ++painted;
                }
            }
            const int least = QLatin1String(type) == QLatin1String("Option5") ? 100 : samples / 20;
            QVERIFY2(painted > least, qPrintable(QStringLiteral("%1: %2 of %3").arg(type).arg(painted).arg(samples)));
        }
    }

    void productBoxOffersEveryProduct()
    {
        TestEnvironment env;
        addTrendRows(env.useLocalDatabase());
        Clock::Pinned pinned(now);
        TestEnvironment::loginAsAdministrator();
        Openers::run(QStringLiteral("analyqs"));
        auto *w = WindowRegistry::find<AnalySalesQs>();
        check(w, "Option2_1");
        QVERIFY(!w->findChild<QComboBox *>(QStringLiteral("Combo1"))->isHidden());
        QCOMPARE(Kit::items(w, QStringLiteral("Combo1")), (QStringList{"咖啡", "茶"}));
        Kit::type(w, {{"text1", QDate(2006, 1, 1)}, {"Combo1", "咖啡"}});
        Kit::click(w, QStringLiteral("Command3"));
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
        Kit::type(w, {{"text1", QDate(2006, 3, 20)}});
        check(w, "Option1_1");
        Kit::click(w, QStringLiteral("Command3"));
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
        Db::run(db, {QStringLiteral("drop table sales"), {}});
        Kit::click(w, QStringLiteral("Command3"));
        QCOMPARE(env.messages().last().icon, Messages::Icon::Critical);
        QCOMPARE(env.messages().last().title, QStringLiteral("消费趋势分析"));
        QVERIFY(env.messages().last().text.startsWith(QStringLiteral("读取数据失败")));
        QCOMPARE(Kit::textOf(w, QStringLiteral("Label3")), QStringLiteral("总金额：180"));
    }

    void closeButtonsClose_data()
    {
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

QTEST_MAIN(TestAnalysisWindows)
#include "tst_analysiswindows.moc"
