/*
 * Builds the consumption trend window: sales grouped by year, month or day, over all products or
 * one product named in Combo1, within a date range. The control table lays out the same three tab
 * pages as the other analyses. The constructor sets the defaults, registers the options and the
 * combo box with askBy, and wires the product-scope buttons to productScopeChosen, which shows the
 * combo box and fills it with product names from the database. analysis turns the selected options
 * into a Trend run.
 */
#include "analysalesqs.h"

#include "analysisparts.h"
#include "trendanalysis.h"

#include "shared/data/sessions/database.h"
#include "shared/ui/messages.h"

#include <QComboBox>
#include <QRadioButton>

namespace {

const Layout::Table &controls()
{
    using namespace Layout;
    static const Table table = {
        {Custom, "SSTab1", {}, 0, 0, 6855, 4815, {}, AnalysisParts::tabControl},
        {Custom, "Tab0", {}, 0, 0, 6855, 4815, {}, AnalysisParts::tabPage},
        {Custom, "Tab1", {}, 0, 0, 6855, 4815, {}, AnalysisParts::tabPage},
        {Custom, "Tab2", {}, 0, 0, 6855, 4815, {}, AnalysisParts::tabPage},
        // 基本选项
        {Frame, "Frame1", "分析方式", 120, 600, 6615, 1095, "Tab0"},
        {OptionButton, "Option1_0", "按年分析", 240, 480, 1695, 375, "Frame1"},
        {OptionButton, "Option1_1", "按月分析", 1920, 480, 1335, 375, "Frame1"},
        {OptionButton, "Option1_2", "按天分析", 3600, 480, 1695, 375, "Frame1"},
        {Frame, "Frame2", "产品选择", 120, 1800, 6615, 1095, "Tab0"},
        {OptionButton, "Option2_0", "所有产品", 240, 480, 1335, 255, "Frame2"},
        {OptionButton, "Option2_1", "选定的产品", 2040, 480, 1455, 255, "Frame2"},
        {ComboBox, "Combo1", {}, 3720, 480, 1815, 315, "Frame2"},
        {Frame, "Frame3", "时间范围", 120, 3000, 6615, 1095, "Tab0"},
        {Label, {}, "开始日期", 240, 480, 975, 255, "Frame3"},
        {DateBox, "text1", {}, 1200, 360, 1335, 375, "Frame3"},
        {Label, {}, "结束日期", 3600, 480, 975, 255, "Frame3"},
        {DateBox, "text2", {}, 4560, 360, 1335, 375, "Frame3"},
        {Button, "Command3", "分   析", 2280, 4320, 1215, 375, "Tab0"},
        {Button, "Command4", "关  闭", 4200, 4320, 1215, 375, "Tab0"},
        // 图形分析
        // The chart-type buttons between the chart and 关闭, clear of the
        // page's edge.
        {Custom, "MSChart1", {}, 120, 360, 6615, 3585, "Tab1", AnalysisParts::chart},
        {OptionButton, "Option3", "三维直方图", 120, 3960, 1335, 255, "Tab1"},
        {OptionButton, "Option4", "二维直方图", 1320, 3960, 1215, 255, "Tab1"},
        {OptionButton, "Option5", "三维折线图", 2520, 3960, 1335, 255, "Tab1"},
        {OptionButton, "Option6", "三维面积图", 3840, 3960, 1215, 255, "Tab1"},
        {OptionButton, "Option7", "二维面积图", 5280, 3960, 1455, 255, "Tab1"},
        {Button, "Command6", "关  闭", 5520, 4340, 1095, 355, "Tab1"},
        // 分析数据
        {LinesBox, "Text3", {}, 120, 360, 6615, 3975, "Tab2"},
        {FigureLabel, "Label3", {}, 120, 4440, 2520, 255, "Tab2"},
        {FigureLabel, "Label4", {}, 2700, 4440, 2640, 255, "Tab2"},
        {Button, "Command5", "关  闭", 5400, 4410, 1095, 350, "Tab2"},
    };
    return table;
}

} // namespace

AnalySalesQs::AnalySalesQs(QWidget *parent)
    : AnalysisWindow(QStringLiteral("消费趋势分析"), 6975, 4875, controls(), parent)
{
    // Year and all products are the defaults, and the combo box stays hidden until 选定的产品 is
    // picked.
    findChild<QRadioButton *>(QStringLiteral("Option1_0"))->setChecked(true);
    findChild<QRadioButton *>(QStringLiteral("Option2_0"))->setChecked(true);
    findChild<QComboBox *>(QStringLiteral("Combo1"))->hide();
    QList<QWidget *> options;
    for (const char *name : {"Option1_0", "Option1_1", "Option1_2", "Option2_0", "Option2_1", "Combo1"})
        options << findChild<QWidget *>(QLatin1String(name));
    askBy(options);
    // Only clicks reach productScopeChosen, so the defaults set above load no product names while
    // the window is built.
    for (const char *name : {"Option2_0", "Option2_1"})
        connect(findChild<QRadioButton *>(QLatin1String(name)), &QRadioButton::clicked, this,
                &AnalySalesQs::productScopeChosen);
}

void AnalySalesQs::productScopeChosen()
{
    auto *box = findChild<QComboBox *>(QStringLiteral("Combo1"));
    // Any choice but the second hides the box, which keeps its text.
    if (selectedOption(QStringLiteral("Option2")) != 1) {
        box->hide();
        return;
    }
    box->show();
    QString error;
    // The names are read again on each choice of 选定的产品, so products added since the last click
    // appear; a failed read shows the error and leaves the box shown with its old entries.
    const auto names = Trend::productNames(Db::inUse(&error), &error);
    if (!names) {
        Messages::critical(this, error, windowTitle());
        return;
    }
    // What the operator typed stays in the box.
    const QString typed = box->currentText();
    box->clear();
    box->addItems(*names);
    // On an editable box setCurrentText puts the earlier text back as it was typed; on a
    // non-editable one it selects the matching entry, if there is one.
    box->setCurrentText(typed);
}

AnalysisWindow::Run AnalySalesQs::analysis(const DateRange &range) const
{
    // The suffix of the chosen button is the index: Option1_1 gives Month, Option1_2 gives Day,
    // and anything else, the default Option1_0 included, gives Year.
    const int byOption = selectedOption(QStringLiteral("Option1"));
    const Trend::Grouping grouping = byOption == 1   ? Trend::Grouping::Month
                                     : byOption == 2 ? Trend::Grouping::Day
                                                     : Trend::Grouping::Year;
    const Trend::Scope scope =
        selectedOption(QStringLiteral("Option2")) == 1 ? Trend::Scope::OneProduct : Trend::Scope::AllProducts;
    // The product text is read even for all products; Trend::run receives it together with the
    // scope.
    const QString product = findChild<QComboBox *>(QStringLiteral("Combo1"))->currentText();
    // Everything is captured by value, so the run uses the choices as they stood when the analysis
    // was asked for.
    return [grouping, scope, product, range](const Db::Connection &db, const Analysis::Progress &progress, QString *error) {
        return Trend::run(db, grouping, scope, product, range, progress, error);
    };
}
