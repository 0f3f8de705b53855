/*
 * Builds the recharge and member consumption report windows on one base. ReportWindow lays out its
 * controls from a static Layout::Table and finds the date pickers, button, filter box and list by
 * object name. It hands each run to a ShownRun that watches those boxes and holds a callback that
 * clears the list. A run takes the range, filter and sort on the window's thread, then queries and
 * sorts on its own read-only connection, and a second callback shows the result or reports the
 * error. The subclasses supply only the definition and the query.
 */
#include "reportwindows.h"

#include "reportlistview.h"

#include "shared/data/state/appstate.h"
#include "shared/data/values/clock.h"
#include "shared/data/sessions/database.h"
#include "shared/ui/imagebutton.h"
#include "shared/ui/messages.h"
#include "shared/ui/openers.h"
#include "shared/ui/shownrun.h"
#include "shared/ui/twips.h"
#include "shared/ui/windowwork.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>

#include <numeric>

namespace {

// The design gives the inner size; the skinned dialog takes the outer one.
constexpr int outerWidth(int innerTwips)
{
    // Adds the frame's pixels converted to twips; with, say, a frame of 8 pixels at 15 twips each,
    // RepCZ's inner width of 7695 would become 7815.
    return innerTwips + Twips::frameWidth * Twips::perPixel;
}

constexpr int outerHeight(int innerTwips)
{
    return innerTwips + Twips::frameHeight * Twips::perPixel;
}

// The labels and the filter box of the design: 宋体 10.5.
QFont songti()
{
    QFont font(QStringLiteral("宋体"));
    font.setPointSizeF(10.5);
    return font;
}

QWidget *reportList(QWidget *parent)
{
    return new ReportListView(parent);
}

const Layout::Table &rechargeControls()
{
    using namespace Layout;
    // Left, top, width and height are in twips: the list, at left 0 and 7695 wide, spans the whole
    // inner width that RepCZ passes.
    static const Table table = {
        {Label, "Label1", "冲值日期:", 360, 480, 975, 255},
        {DateBox, "text1", {}, 1440, 360, 1335, 375},
        {Label, "Label2", "到", 3360, 480, 375, 255},
        {DateBox, "text2", {}, 3840, 360, 1455, 375},
        {Button, "command3", "生成报表", 5520, 360, 1200, 330},
        {Custom, "ListView1", {}, 0, 960, 7695, 5295, {}, reportList},
    };
    return table;
}

const Layout::Table &memberSalesControls()
{
    using namespace Layout;
    // Only this table has the Text3 filter box, which the base constructor adds to the watched
    // boxes when it finds it.
    static const Table table = {
        {Label, "Label1", "消费日期:", 120, 480, 975, 255},
        {DateBox, "text1", {}, 1080, 435, 1335, 375},
        {Label, "Label2", "到", 2760, 480, 375, 255},
        {DateBox, "text2", {}, 3240, 435, 1215, 375},
        {Label, "Label3", "会员编号或姓名", 4800, 480, 1575, 255},
        {TextBox, "Text3", {}, 6360, 405, 1215, 315},
        {Button, "command3", "生成报表", 7680, 360, 1200, 330},
        {Custom, "ListView1", {}, 0, 885, 9015, 6255, {}, reportList},
    };
    return table;
}

} // namespace

ReportWindow::ReportWindow(const QString &caption, int clientWidthTwips, int clientHeightTwips,
                           const Layout::Table &controls, QWidget *parent)
    : SkinnedDialog(caption, outerWidth(clientWidthTwips), outerHeight(clientHeightTwips), "Image1", "Image2", parent)
{
    Layout::build(this, controls);
    for (QLabel *label : findChildren<QLabel *>()) {
        if (label->objectName().startsWith(QLatin1String("Label")))
            label->setFont(songti());
    }
    // These names come from the layout tables and are used without a check, so every table must
    // hold ListView1, text1, text2 and command3.
    m_list = findChild<ReportListView *>(QStringLiteral("ListView1"));
    m_first = findChild<QDateEdit *>(QStringLiteral("text1"));
    m_last = findChild<QDateEdit *>(QStringLiteral("text2"));
    m_first->setDate(Clock::today());
    m_last->setDate(Clock::today());
    connect(findChild<ImageButton *>(QStringLiteral("command3")), &ImageButton::clicked, this, &ReportWindow::runReport);
    m_work = new WindowWork(this);
    // The list shows the rows of what the range (and the filter) say.
    QList<QWidget *> boxes{m_first, m_last};
    if (auto *filter = findChild<QLineEdit *>(QStringLiteral("Text3")))
        boxes << filter;
    m_shown = new ShownRun(m_work, [boxes] { return ShownRun::askedBy(boxes); }, [this] { m_list->clear(); });
    m_shown->watch(boxes);
}

DateRange ReportWindow::range() const
{
    return {m_first->date(), m_last->date()};
}

void ReportWindow::runReport()
{
    if (m_work->isRunning())
        return;
    QString openError;
    // An opening error is kept and copied into read.error in the worker, so it is already there
    // when control.open is given that string.
    const Db::Connection db = Db::inUse(&openError);
    const ListReports::Definition *definition = &this->definition();
    // The query and the sort read widgets, so they are taken here on the window's thread; the
    // worker sees only these copies and the definition pointer, which must stay valid for the
    // whole run.
    const BoundSql sql = query();
    const std::optional<ReportListView::Sort> sort = m_list->sort();
    struct Read
    {
        std::optional<ListReports::Table> table;
        std::vector<qsizetype> order;
        QString error;
    };
    m_shown->start<Read>(
        db,
        [definition, sql, sort, openError](AsideWork::Control &control) {
            Read read;
            read.error = openError;
            const Db::Connection aside = control.open(Db::Access::ReadOnly, &read.error);
            read.table = ListReports::run(aside, *definition, sql, [&](qint64 rows) { control.progress(rows); },
                                          &read.error);
            // Shown in the order the list keeps.
            if (read.table && sort) {
                // The sort starts from the identity order: three rows give 0, 1, 2, which a
                // descending sort might turn into 2, 0, 1. showReport keeps that order because its
                // length matches the rows.
                std::vector<qsizetype> order(size_t(read.table->rows.size()));
                std::iota(order.begin(), order.end(), qsizetype(0));
                read.order = ListReports::sorted(read.table->rows, std::move(order), sort->column, sort->direction);
            }
            return read;
        },
        [this, definition](Read read) {
            if (!read.table) {
                Messages::critical(this, read.error, windowTitle());
                return;
            }
            m_list->showReport(*definition, std::move(*read.table), std::move(read.order));
        });
}

RepCZ::RepCZ(QWidget *parent)
    : ReportWindow(QStringLiteral("充值报表"), 7695, 6855, rechargeControls(), parent)
{
}

const ListReports::Definition &RepCZ::definition() const
{
    return ListReports::recharges();
}

BoundSql RepCZ::query() const
{
    return ListReports::rechargeQuery(range());
}

RepHYSal::RepHYSal(QWidget *parent)
    : ReportWindow(QStringLiteral("会员消费统计表"), 9045, 7770, memberSalesControls(), parent)
{
    findChild<QLineEdit *>(QStringLiteral("Text3"))->setFont(songti());
    // A double-click records the row's sale first, so openSelectedSale opens this row's sale
    // rather than the one clicked before.
    connect(list(), &QTableView::clicked, this, [this](const QModelIndex &index) { rowClicked(index); });
    connect(list(), &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        rowClicked(index);
        openSelectedSale();
    });
}

const ListReports::Definition &RepHYSal::definition() const
{
    return ListReports::memberSales();
}

BoundSql RepHYSal::query() const
{
    return ListReports::memberSalesQuery(range(), findChild<QLineEdit *>(QStringLiteral("Text3"))->text());
}

void RepHYSal::rowClicked(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // The totals row has no key: the sale chosen before stays chosen.
    bool ok = false;
    // The key is the last column of the definition, read as shown text through the view's sort
    // order, then trimmed and parsed, so " 42 " gives 42.
    const qint32 id = list()->text(index.row(), int(definition().columns.size()) - 1).trimmed().toInt(&ok);
    if (ok)
        m_selectedSale = id;
}

void RepHYSal::openSelectedSale()
{
    // Zero means no row with a key has been clicked yet.
    if (m_selectedSale == 0)
        return;
    appState().CurrentRecordId = {RecordKind::Sale, m_selectedSale};
    Openers::run(QStringLiteral("SalesDetail"));
}
