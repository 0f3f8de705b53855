/*
 * Builds the consumption composition analysis window from a fixed control table and gives
 * AnalysisWindow the run to perform. The table lays out three tab pages (options, chart, figures)
 * in twips. The constructor selects the default analysis object and registers the Option1 pair
 * with askBy. analysis captures the chosen mode and the date range in a closure that calls
 * Composition::run on whatever connection it is handed.
 */
#include "analysalesgc.h"

#include "analysischart.h"
#include "analysisparts.h"
#include "compositionanalysis.h"

#include "shared/data/sessions/database.h"

#include <QRadioButton>

namespace {

const Layout::Table &controls()
{
    using namespace Layout;
    // Built once, on the first call. Each row gives a widget kind, an object name, a caption, a
    // position and size in twips, and the name of the parent it sits in; Custom rows add the
    // function that makes their widget.
    static const Table table = {
        {Custom, "SSTab1", {}, 60, 0, 6855, 4575, {}, AnalysisParts::tabControl},
        {Custom, "Tab0", {}, 0, 0, 6855, 4575, {}, AnalysisParts::tabPage},
        {Custom, "Tab1", {}, 0, 0, 6855, 4575, {}, AnalysisParts::tabPage},
        {Custom, "Tab2", {}, 0, 0, 6855, 4575, {}, AnalysisParts::tabPage},
        // 基本选项
        {Frame, "Frame1", "分析对象", 240, 840, 6375, 975, "Tab0"},
        {OptionButton, "Option1_0", "按产品", 960, 360, 1575, 375, "Frame1"},
        {OptionButton, "Option1_1", "按客户", 2760, 360, 1575, 375, "Frame1"},
        {Frame, "Frame2", "时间范围", 240, 2280, 6375, 1095, "Tab0"},
        {Label, {}, "开始日期", 240, 480, 975, 255, "Frame2"},
        {DateBox, "text1", {}, 1080, 360, 1455, 375, "Frame2"},
        {Label, {}, "结束日期", 3360, 480, 1335, 255, "Frame2"},
        {DateBox, "text2", {}, 4320, 360, 1335, 375, "Frame2"},
        {Button, "Command3", "分  析", 1800, 3720, 1335, 375, "Tab0"},
        {Button, "Command4", "关  闭", 4200, 3720, 1215, 375, "Tab0"},
        // 图形分析
        // The chart-type buttons between the chart and 关闭.
        {Custom, "MSChart1", {}, 120, 360, 6615, 3315, "Tab1", AnalysisParts::chart},
        {OptionButton, "Option3", "三维直方图", 120, 3720, 1215, 255, "Tab1"},
        {OptionButton, "Option4", "二维直方图", 1320, 3720, 1215, 255, "Tab1"},
        {OptionButton, "Option5", "三维折线图", 2520, 3720, 1335, 255, "Tab1"},
        {OptionButton, "Option6", "三维面积图", 3840, 3720, 1215, 255, "Tab1"},
        {OptionButton, "Option7", "二维面积图", 5280, 3720, 1455, 255, "Tab1"},
        {Button, "Command6", "关  闭", 5520, 4095, 1095, 355, "Tab1"},
        // 分析数据
        {LinesBox, "Text3", {}, 120, 360, 6615, 3735, "Tab2"},
        {FigureLabel, "Label3", {}, 120, 4200, 2520, 255, "Tab2"},
        {FigureLabel, "Label4", {}, 2700, 4200, 2640, 255, "Tab2"},
        {Button, "Command5", "关 闭", 5520, 4150, 1095, 350, "Tab2"},
    };
    return table;
}

} // namespace

AnalySalesGc::AnalySalesGc(QWidget *parent)
    : AnalysisWindow(QStringLiteral("消费构成分析"), 6945, 4620, controls(), parent)
{
    // By product is the default; analysis reads Option1 index 1 as by member and any other index
    // as by product.
    findChild<QRadioButton *>(QStringLiteral("Option1_0"))->setChecked(true);
    askBy({findChild<QRadioButton *>(QStringLiteral("Option1_0")), findChild<QRadioButton *>(QStringLiteral("Option1_1"))});
    // Products and members have no order to read unnamed bars by.
    chart()->setNamesEveryGroup(true);
}

AnalysisWindow::Run AnalySalesGc::analysis(const DateRange &range) const
{
    const Composition::Mode mode =
        selectedOption(QStringLiteral("Option1")) == 1 ? Composition::Mode::ByMember : Composition::Mode::ByProduct;
    // The mode and range are copied into the closure, so the run never reads the window's controls
    // again and may run away from them.
    return [mode, range](const Db::Connection &db, const Analysis::Progress &progress, QString *error) {
        return Composition::run(db, mode, range, progress, error);
    };
}
