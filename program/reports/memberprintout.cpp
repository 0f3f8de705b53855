/*
 * A print preview window for a banded report of members. The rows are read off the window's thread
 * and paginated for the height of m_layout's paper in twips, and PageView paints just the current
 * page through BandPainter. Rows and pages are held as shared pointers to const, so work running
 * aside keeps its own reference while the window swaps them. The toolbar, page box and keys all go
 * through showPage, which clamps the page; printing runs in m_work with progress and a stop.
 */
#include "memberprintout.h"

#include "bandpainter.h"
#include "memberprintouts.h"

#include "shared/data/sessions/database.h"
#include "shared/ui/messages.h"
#include "shared/ui/shownrun.h"
#include "shared/ui/windowregistry.h"
#include "shared/ui/windowwork.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The preview's paper at the size it is shown: a screen's inch is this many
// dots at 100 %.
constexpr double screenDotsPerInch = 96;
// A point is 20 twips (1440 / 72), hence the "* 20.0" wherever the paper size is taken from the
// layout.
constexpr double twipsPerInch = 1440;

} // namespace

// The page shown, painted when it is asked for: one page's sections, whatever
// the number of pages.
class PageView final : public QWidget
{
public:
    explicit PageView(const MemberPrintout *printout, QWidget *parent)
        : QWidget(parent)
        , m_printout(printout)
    {
        setObjectName(QStringLiteral("page"));
    }

    void setPage(const Band::Page *page, const Band::Rows *rows, QSizeF paperTwips, double zoom)
    {
        m_page = page;
        m_rows = rows;
        m_paper = paperTwips;
        m_zoom = zoom;
        resize(paperSize());
        update();
    }
    double zoom() const { return m_zoom; }
    QSize paperSize() const
    {
        // A4 width at zoom 1: 11906 twips * 96 / 1440 gives about 794 dots.
        const double dots = dotsPerInch() / twipsPerInch;
        return QSize(qRound(m_paper.width() * dots), qRound(m_paper.height() * dots));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.setPen(Qt::gray);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        // Without a page, as before the rows come or when there are none, only the blank paper and
        // its border are drawn.
        if (m_page && m_rows) {
            painter.setRenderHint(QPainter::Antialiasing);
            BandPainter::paintPage(painter, m_printout->report(), *m_page, *m_rows, dotsPerInch());
        }
    }

private:
    double dotsPerInch() const { return screenDotsPerInch * m_zoom; }

    const MemberPrintout *m_printout;
    const Band::Page *m_page = nullptr;
    const Band::Rows *m_rows = nullptr;
    QSizeF m_paper{11906, 16838}; // A4 until the paper is known
    double m_zoom = 1.0;
};

// Rows and pages start empty, so pageCount is 0 until a reading or setRows fills them.
MemberPrintout::MemberPrintout(const Band::Report &report, ReadRows read, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_report(report)
    , m_read(read)
    , m_rows(std::make_shared<const Band::Rows>())
    , m_pages(std::make_shared<const QList<Band::Page>>())
    , m_layout(QPrinter().pageLayout())
    , m_work(new WindowWork(this))
{
    setWindowTitle(report.caption);
    resize(900, 700);

    auto *tools = new QToolBar(this);
    tools->setObjectName(QStringLiteral("tools"));
    auto add = [&](const char *name, const QString &text, auto slot) {
        QAction *action = tools->addAction(text);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    add("print", QStringLiteral("打印"), [this] { printChosen(); });
    tools->addSeparator();
    add("firstPage", QStringLiteral("首页"), [this] { showPage(0); });
    add("previousPage", QStringLiteral("上一页"), [this] { showPage(m_current - 1); });
    m_pageBox = new QSpinBox(tools);
    m_pageBox->setObjectName(QStringLiteral("pageBox"));
    m_pageBox->setRange(1, 1);
    // Without keyboard tracking, typing "12" changes the page once, on Enter or leaving the box,
    // not at "1" and then "12".
    m_pageBox->setKeyboardTracking(false);
    tools->addWidget(m_pageBox);
    m_pageCount = new QLabel(tools);
    m_pageCount->setObjectName(QStringLiteral("pageCount"));
    tools->addWidget(m_pageCount);
    // The box counts from 1, showPage from 0.
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int page) { showPage(page - 1); });
    add("nextPage", QStringLiteral("下一页"), [this] { showPage(m_current + 1); });
    add("lastPage", QStringLiteral("末页"), [this] { showPage(pageCount() - 1); });
    tools->addSeparator();
    // The two factors are reciprocal, so zooming out then in gives back the same zoom before
    // clamping.
    add("zoomOut", QStringLiteral("缩小"), [this] { zoomBy(1 / 1.25); });
    add("zoomIn", QStringLiteral("放大"), [this] { zoomBy(1.25); });
    add("fitWidth", QStringLiteral("适合宽度"), [this] { fitWidth(); });

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("pages"));
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_view = new PageView(this, m_scroll);
    m_scroll->setWidget(m_view);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tools);
    layout->addWidget(m_scroll);
    // Starts in the empty state: the box ranges 1 to 1 and the label reads 共 0 页.
    showPages(m_rows, m_pages);
    // Every member, whatever the window: a reading shows nothing until its
    // pages come.
    m_shown = new ShownRun(m_work, [] { return QString(); }, [this] {
        // This callable clears the preview to no rows and no pages.
        showPages(std::make_shared<const Band::Rows>(), std::make_shared<const QList<Band::Page>>());
    });

    // Stopped while it reads, the printout has nothing to show.
    connect(m_work, &WindowWork::stopped, this, [this] {
        // std::exchange both tests and clears the flag, so a stop closes the window only during a
        // reading, once, and a stopped print leaves it open.
        if (std::exchange(m_reading, false))
            close();
    });
}

void MemberPrintout::setRows(Band::Rows rows)
{
    // Unlike readRows, this paginates on the window's thread at once.
    const double paper = m_layout.fullRectPoints().height() * 20.0;
    auto pages = std::make_shared<const QList<Band::Page>>(Band::paginate(m_report, rows.count(), qRound(paper)));
    showPages(std::make_shared<const Band::Rows>(std::move(rows)), std::move(pages));
}

void MemberPrintout::readRows()
{
    QString openError;
    const Db::Connection db = Db::inUse(&openError);
    // The paper height is taken here and captured by value, so the work running aside never reads
    // m_layout.
    const int paper = qRound(m_layout.fullRectPoints().height() * 20.0);
    struct Read
    {
        std::shared_ptr<const Band::Rows> rows;
        std::shared_ptr<const QList<Band::Page>> pages;
        QString error;
    };
    m_reading = m_shown->start<Read>(
        db,
        [read = m_read, report = &m_report, paper, openError](AsideWork::Control &control) {
            Read out;
            out.error = openError;
            const Db::Connection aside = control.open(Db::Access::ReadOnly, &out.error);
            std::optional<Band::Rows> rows = read(aside, [&](qint64 n) { control.progress(n); }, &out.error);
            // No rows leaves rows null, which the finishing step treats as a failure.
            if (!rows)
                return out;
            out.pages = std::make_shared<const QList<Band::Page>>(Band::paginate(*report, rows->count(), paper));
            out.rows = std::make_shared<const Band::Rows>(std::move(*rows));
            return out;
        },
        [this](Read read) {
            m_reading = false;
            if (!read.rows) {
                // The message has no parent because the window is closing.
                close();
                Messages::critical(nullptr, read.error, m_report.caption);
                return;
            }
            showPages(read.rows, read.pages);
        });
}

void MemberPrintout::showPages(std::shared_ptr<const Band::Rows> rows, std::shared_ptr<const QList<Band::Page>> pages)
{
    m_rows = std::move(rows);
    m_pages = std::move(pages);
    m_pageBox->setRange(1, std::max(1, pageCount()));
    m_pageCount->setText(QStringLiteral(" 共 %1 页 ").arg(pageCount()));
    // With m_current at -1, showPage(0) never takes its early return, so the new pages are shown
    // even if page 0 was already shown.
    m_current = -1;
    showPage(0);
}

void MemberPrintout::showPage(int page)
{
    // With 5 pages, showPage(7) shows page index 4; with none it uses 0.
    page = std::clamp(page, 0, std::max(0, pageCount() - 1));
    // With no pages it goes on anyway, so the view is reset to blank.
    if (page == m_current && pageCount() > 0)
        return;
    m_current = page;
    const QSizeF paper = m_layout.fullRectPoints().size() * 20.0;
    m_view->setPage(pageCount() > 0 ? &m_pages->at(page) : nullptr, m_rows.get(), paper, m_view->zoom());
    // Blocks valueChanged, which would call showPage again.
    const QSignalBlocker quiet(m_pageBox);
    m_pageBox->setValue(page + 1);
    m_scroll->verticalScrollBar()->setValue(0);
}

void MemberPrintout::zoomBy(double factor)
{
    // Zoom stays between 0.2 and 5.0, and the same page stays shown.
    const double zoom = std::clamp(m_view->zoom() * factor, 0.2, 5.0);
    const QSizeF paper = m_layout.fullRectPoints().size() * 20.0;
    m_view->setPage(pageCount() > 0 ? &m_pages->at(m_current) : nullptr, m_rows.get(), paper, zoom);
}

void MemberPrintout::fitWidth()
{
    // The paper's width at zoom 1; the factor makes the new zoom the viewport width less 8 over
    // it, so 808 dots over 794 gives about 1.008.
    const double width = m_view->paperSize().width() / m_view->zoom();
    if (width > 0)
        zoomBy((m_scroll->viewport()->width() - 8) / width / m_view->zoom());
}

void MemberPrintout::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_PageDown: showPage(m_current + 1); return;
    case Qt::Key_PageUp: showPage(m_current - 1); return;
    case Qt::Key_Home: showPage(0); return;
    case Qt::Key_End: showPage(pageCount() - 1); return;
    default: QWidget::keyPressEvent(event);
    }
}

bool MemberPrintout::print(QPrinter *printer) const
{
    return BandPainter::print(printer, m_report, *m_rows);
}

void MemberPrintout::printChosen()
{
    // Ignored while a reading or another print runs in m_work.
    if (m_work->isRunning())
        return;
    // Shared, so the print running aside keeps the printer alive until it ends.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setPageLayout(m_layout);
    QPrintDialog dialog(printer.get(), this);
    dialog.setWindowTitle(QStringLiteral("打印"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The pages shown are those of the paper chosen.
    if (printer->pageLayout() != m_layout) {
        m_layout = printer->pageLayout();
        const int paper = qRound(m_layout.fullRectPoints().height() * 20.0);
        showPages(m_rows, std::make_shared<const QList<Band::Page>>(Band::paginate(m_report, m_rows->count(), paper)));
    }
    m_work->setText(QStringLiteral("正在打印，已印 %1 页…"));
    m_work->start<bool>(
        Db::Connection(),
        [printer, rows = m_rows, report = &m_report](AsideWork::Control &control) {
            // The callback passes the count printed and returns false once stop is asked for.
            return BandPainter::print(printer.get(), *report, *rows, [&](int printed, int pages) {
                control.progress(printed, pages);
                return !control.stopped();
            });
        },
        [this](bool printed) {
            if (!printed)
                Messages::critical(this, QStringLiteral("无法打印：打印机没有启动"), m_report.caption);
        });
    // The text is set back to the reading one once the print is started.
    m_work->setText(QStringLiteral("正在读取数据，已读 %1 行…"));
}

DataReport1::DataReport1(QWidget *parent)
    : MemberPrintout(MemberPrintouts::labels(), MemberPrintouts::labelRows, parent)
{
}

DataReport2::DataReport2(QWidget *parent)
    : MemberPrintout(MemberPrintouts::memberList(), MemberPrintouts::listRows, parent)
{
}

namespace MemberPrintoutOpeners {
namespace {

template<typename W>
void open()
{
    // An open printout is only brought forward, without reading again; a new one reads every
    // member.
    if (WindowRegistry::isOpen<W>()) {
        WindowRegistry::open<W>();
        return;
    }
    WindowRegistry::open<W>()->readRows();
}

} // namespace

void openLabels()
{
    open<DataReport1>();
}

void openList()
{
    open<DataReport2>();
}

} // namespace MemberPrintoutOpeners
