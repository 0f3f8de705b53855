#include "repkc.h"

#include "formresize.h"
#include "stockreportkind.h"

#include "shared/data/values/clock.h"
#include "shared/data/sessions/database.h"
#include "shared/ui/imagebutton.h"
#include "shared/ui/layouttable.h"
#include "shared/ui/letgo.h"
#include "shared/ui/messages.h"
#include "shared/ui/shownrun.h"
#include "shared/ui/timeslices.h"
#include "shared/ui/twips.h"
#include "shared/ui/windowwork.h"

#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QRadioButton>
#include <QTreeWidget>

namespace {

const Layout::Table &controls()
{
    using namespace Layout;
    static const Table table = {
        {Label, "Label1", "从", 360, 555, 375, 255},
        {DateBox, "text1", {}, 840, 480, 1335, 375},
        {Label, "Label2", "到", 2520, 555, 255, 255},
        {DateBox, "text2", {}, 2880, 480, 1335, 375},
        // Right of the design's place, clear of the date box before it,
        // which is wider than designed to show its date whole.
        {Button, "command1", "生成报表", 4440, 480, 1200, 330},
        {ListView, "ListView3", {}, 0, 885, 7815, 4935},
        {OptionButton, "Option1_0", "库存报表", 7920, 1365, 1335, 255},
        {OptionButton, "Option1_1", "出库统计", 7920, 1920, 1335, 255},
        {OptionButton, "Option1_2", "入库统计", 7920, 2520, 1575, 255},
        {OptionButton, "Option1_3", "入库明细", 7920, 3120, 1455, 255},
        {FigureLabel, "Label3", "Label3", 2280, 5880, 5655, 255},
    };
    return table;
}

// The design's client area is 9525 x 6255 twips.
constexpr int outerWidth = 9525 + Twips::frameWidth * Twips::perPixel;
constexpr int outerHeight = 6255 + Twips::frameHeight * Twips::perPixel;

QRadioButton *option(const QWidget *window, int index)
{
    return window->findChild<QRadioButton *>(Layout::arrayName(QStringLiteral("Option1"), index));
}

QList<QWidget *> options(const QWidget *window)
{
    QList<QWidget *> out;
    for (int i = 0; i < 4; ++i)
        out << option(window, i);
    return out;
}

} // namespace

repKC::repKC(QWidget *parent)
    : SkinnedDialog(QStringLiteral("库存报表"), outerWidth, outerHeight, "Image3", "Image2", parent)
{
    // Unlike the other dialogs, this one can be resized and maximised.
    setMinimumSize(1, 1);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowFlag(Qt::WindowMinimizeButtonHint);

    Layout::build(this, controls());
    QFont songti(QStringLiteral("宋体"));
    songti.setPointSizeF(10.5);
    for (const char *name : {"Label1", "Label2", "Label3"})
        findChild<QLabel *>(QLatin1String(name))->setFont(songti);
    for (int i = 0; i < 4; ++i) {
        option(this, i)->setFont(songti);
        connect(option(this, i), &QRadioButton::clicked, this, &repKC::RunStockReport);
    }
    for (const char *name : {"text1", "text2"})
        findChild<QDateEdit *>(QLatin1String(name))->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));

    m_list = findChild<QTreeWidget *>(QStringLiteral("ListView3"));
    m_list->setFont(QFont(QStringLiteral("MS Sans Serif"), 12));
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows of one line each: the list lays out none it does not show.
    m_list->setUniformRowHeights(true);
    m_list->setStyleSheet(QStringLiteral("QTreeView::item { border-right: 1px solid #d0d0d0;"
                                         " border-bottom: 1px solid #d0d0d0; }"));
    m_list->header()->setSectionsClickable(true);
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(m_list->header(), &QHeaderView::sectionClicked, this, &repKC::sortBy);
    connect(findChild<ImageButton *>(QStringLiteral("command1")), &ImageButton::clicked, this, &repKC::RunStockReport);
    m_work = new WindowWork(this);
    m_adding = new TimeSlices(this);
    // The list and its totals show the report the options and the range say
    // (the current stock whatever the range).
    const QList<QWidget *> dates{findChild<QDateEdit *>(QStringLiteral("text1")), findChild<QDateEdit *>(QStringLiteral("text2"))};
    m_shown = new ShownRun(
        m_work,
        [this, dates] {
            const bool ranged = !option(this, int(StockReport::Kind::Stock))->isChecked();
            return ShownRun::askedBy(options(this) + (ranged ? dates : QList<QWidget *>()));
        },
        [this] {
            m_adding->stop();
            letGo(std::exchange(m_rows, {}));
            m_list->clear();
            findChild<QLabel *>(QStringLiteral("Label3"))->clear();
        });
    m_shown->watch(options(this) + dates);
    connect(m_adding, &TimeSlices::finished, this, [this] {
        letGo(std::exchange(m_rows, {}));
        if (m_sortedBy >= 0)
            m_list->sortItems(m_sortedBy, m_order);
    });

    // Load: the proportions, today's range, then the report asked for.
    ResizeInit(this);
    m_loaded = true;
    const QDate today = Clock::today();
    for (const char *name : {"text1", "text2"})
        findChild<QDateEdit *>(QLatin1String(name))->setDate(today);
    QRadioButton *first = option(this, int(StockReport::kindOfCode(StockReportKind())));
    first->setChecked(true);
    RunStockReport();
}

void repKC::resizeEvent(QResizeEvent *event)
{
    SkinnedDialog::resizeEvent(event);
    if (m_loaded)
        ResizeForm(this);
}

void repKC::showColumns(StockReport::Kind kind)
{
    const QList<StockReport::Column> columns = StockReport::columns(kind);
    m_list->clear();
    m_list->setColumnCount(int(columns.size()));
    QStringList captions;
    for (const StockReport::Column &c : columns)
        captions << c.caption;
    m_list->setHeaderLabels(captions);
    for (int i = 0; i < columns.size(); ++i)
        m_list->setColumnWidth(i, Twips::px(columns.at(i).widthTwips));
    // A new run shows the rows in the order of the report.
    m_list->header()->setSortIndicatorShown(false);
    m_sortedBy = -1;
}

void repKC::RunStockReport()
{
    const QDate from = findChild<QDateEdit *>(QStringLiteral("text1"))->date();
    const QDate to = findChild<QDateEdit *>(QStringLiteral("text2"))->date();
    if (!from.isValid()) {
        Messages::information(this, QStringLiteral("开始日期非法"));
        return;
    }
    if (!to.isValid()) {
        Messages::information(this, QStringLiteral("结束日期非法"));
        return;
    }
    int selected = -1;
    for (int i = 0; i < 4; ++i) {
        if (option(this, i)->isChecked())
            selected = i;
    }
    if (selected < 0)
        return;
    const auto kind = static_cast<StockReport::Kind>(selected);
    // One report at a time: a click meanwhile starts nothing.
    if (m_work->isRunning())
        return;

    showColumns(kind);
    // The movement reports sum a range's lines, millions at a large shop:
    // away from the window's thread.
    QString openError;
    const Db::Connection db = Db::inUse(&openError);
    m_shown->start<StockReport::Report>(
        db,
        [kind, from, to, openError](AsideWork::Control &control) {
            QString why = openError;
            const Db::Connection aside = control.open(Db::Access::ReadOnly, &why);
            StockReport::Report report = StockReport::run(aside, kind, from, to);
            if (!aside.isValid())
                report.error = Db::readFailure(aside, {}, why);
            return report;
        },
        [this](StockReport::Report report) {
            if (!report.ok) {
                Messages::critical(this, report.error, windowTitle());
                return;
            }
            findChild<QLabel *>(QStringLiteral("Label3"))->setText(report.totalsLine);
            // The rows go in a few milliseconds' worth at a time.
            m_rows = std::move(report.rows);
            m_adding->start([this](qsizetype count) { return addRows(count); });
        });
}

qsizetype repKC::addRows(qsizetype count)
{
    const qsizetype from = m_list->topLevelItemCount();
    const qsizetype to = std::min(m_rows.size(), from + count);
    QList<QTreeWidgetItem *> items;
    items.reserve(to - from);
    for (qsizetype r = from; r < to; ++r)
        items.append(new QTreeWidgetItem(QStringList{QString::number(r + 1)} + m_rows.at(r)));
    m_list->addTopLevelItems(items);
    return to - from;
}

void repKC::sortBy(int column)
{
    // One order for all columns, flipped at every click; cells compare as text.
    m_order = m_order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    m_list->header()->setSortIndicatorShown(true);
    m_sortedBy = column;
    // Rows still on their way are sorted with the others once they are in.
    m_list->sortItems(column, m_order);
}

QList<QWidget *> repKC::saveButtons() const
{
    return {};
}
