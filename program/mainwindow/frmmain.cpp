#include "frmmain.h"

#include "clicklabel.h"
#include "listmodel.h"
#include "listqueries.h"
#include "maincanvas.h"
#include "mainlayout.h"
#include "mainstartup.h"
#include "navigationtree.h"
#include "reminderchecks.h"
#include "singleinstance.h"

#include "callerid/kvmain.h"
#include "members/frmcustadd.h"
#include "members/lookuplists.h"
#include "shared/appstate.h"
#include "shared/clock.h"
#include "shared/conversions.h"
#include "shared/database.h"
#include "shared/desktop.h"
#include "shared/messages.h"
#include "shared/programfolder.h"
#include "shared/rights.h"
#include "shared/twips.h"
#include "shared/windowregistry.h"

#include <QBitmap>
#include <QComboBox>
#include <QGuiApplication>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLockFile>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>

namespace {

// A picture beside the program; bitmaps show magenta as see-through.
QPixmap picture(const QString &relative)
{
    QPixmap pixmap(ProgramFolder::file(relative));
    if (!pixmap.isNull() && relative.endsWith(QLatin1String(".bmp")))
        pixmap.setMask(pixmap.createMaskFromColor(QColor(255, 0, 255)));
    return pixmap;
}

QRect pixels(int left, int top, int width, int height)
{
    return {Twips::px(left), Twips::px(top), Twips::px(width), Twips::px(height)};
}

struct StatusItem
{
    const char *icon;
    const char *label;
    int iconLeft;
    int labelLeft;
    const char *file;
};

const StatusItem statusItems[] = {
    {"Image8", "Label2", 300, 600, "bmp/IMSmallToolbarGroup.ico"},
    {"Image9", "Label4", 3500, 3830, "bmp/clock.bmp"},
    {"Image6", "Label16", 11500, 11800, "bmp/workmode.ico"},
};

struct ToolCommand
{
    const char *picture;
    const char *label;
    const char *caption;
    const char *file;
};

const ToolCommand toolCommands[] = {
    {"Image5", "Label8", "新增操作", "bmp/tb_new.png"},      {"image16", "Label9", "删除操作", "bmp/tb_delete.png"},
    {"image14", "Label10", "会员列表", "bmp/tb_members.png"}, {"Image17", "Label11", "打印信封标签", "bmp/tb_labels.png"},
    {"Image15", "Label12", "列表打印", "bmp/tb_print.png"},   {"Image7", "Label13", "导出到Excel", "bmp/tb_excel.png"},
    {"Image13", "Label3", "来电记录", "bmp/tb_calls.png"},
};

QLabel *banner(QWidget *parent, const char *name, const QColor &colour)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, colour);
    label->setPalette(pal);
    return label;
}

} // namespace

frmMain::frmMain(QWidget *parent)
    : QMainWindow(parent)
    , m_dragBarTop(MainLayout::dragBarDesignTop)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("澄岚会员管理系统"));
    m_instanceLock = SingleInstance::claim();
    if (!m_instanceLock) {
        // Another copy runs: this one ends before anything is shown.
        SingleInstance::endProgram();
        return;
    }
    setMinimumWidth(Twips::px(3000));
    resize(Twips::px(12285), Twips::px(7605));
    buildControls();
    buildToolbar();
    buildMenus();
    connectCommands();
    load();
}

frmMain::~frmMain()
{
    // The grid's statement goes before the connection it runs on may close.
    if (m_model)
        m_model->clear();
}

void frmMain::buildControls()
{
    m_canvas = new MainCanvas(this);
    setCentralWidget(m_canvas);
    m_canvas->installEventFilter(this);

    m_tree = new QTreeWidget(m_canvas);
    m_tree->setObjectName(QStringLiteral("tvTreeView"));
    m_tree->setHeaderHidden(true);
    m_tree->setIconSize(QSize(16, 16));
    // Long node texts scroll rather than being cut short.
    m_tree->header()->setStretchLastSection(false);
    m_tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);

    m_splitter = new QWidget(m_canvas);
    m_splitter->setObjectName(QStringLiteral("imgSplitter"));
    m_splitter->setCursor(Qt::SizeHorCursor);
    m_splitter->installEventFilter(this);

    m_dragBar = new QWidget(m_canvas);
    m_dragBar->setObjectName(QStringLiteral("picSplitter"));
    m_dragBar->setAutoFillBackground(true);
    QPalette grey = m_dragBar->palette();
    grey.setColor(QPalette::Window, QColor(128, 128, 128));
    m_dragBar->setPalette(grey);
    m_dragBar->hide();

    m_model = new ListModel(this);
    m_grid = new QTableView(m_canvas);
    m_grid->setObjectName(QStringLiteral("DataGrid1"));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSortingEnabled(false); // lists are ordered by their statement
    m_grid->verticalHeader()->setDefaultSectionSize(Twips::px(300));
    m_grid->verticalHeader()->hide();
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);

    m_selectFun = new QLineEdit(QStringLiteral("CustList"), m_canvas);
    m_selectFun->setObjectName(QStringLiteral("SelectFun"));
    m_selectFun->hide();

    m_operatorIcon = new QLabel(m_canvas);
    m_operatorIcon->setObjectName(QStringLiteral("Image11"));
    m_operatorIcon->setGeometry(pixels(360, 1005, 375, 255));
    m_operator = new QLabel(m_canvas);
    m_operator->setObjectName(QStringLiteral("Label6"));
    m_operator->setGeometry(pixels(720, 1005, 1815, 255));

    // The quick-search row above the grid.
    auto *searchCaption = new QLabel(QStringLiteral("快速查询："), m_canvas);
    searchCaption->setGeometry(pixels(2520, 990, 1050, 300));
    m_searchFields = new QComboBox(m_canvas);
    m_searchFields->setObjectName(QStringLiteral("ComboSearch"));
    m_searchFields->addItems(ListModes::designSearchFields());
    m_searchFields->setGeometry(pixels(3570, 975, 1700, 330));
    auto *comparison = new QComboBox(m_canvas);
    comparison->setObjectName(QStringLiteral("Combo2"));
    comparison->addItems({QString(), "包含", "不包含", "等于", "不等于", "从...开始", "以...结束"});
    comparison->setCurrentIndex(-1);
    comparison->setGeometry(pixels(5330, 975, 1300, 330));
    auto *value = new QLineEdit(m_canvas);
    value->setObjectName(QStringLiteral("Text1"));
    value->setGeometry(pixels(6690, 975, 1800, 330));
    auto *search = new ClickLabel(m_canvas);
    search->setObjectName(QStringLiteral("Command2"));
    search->setPixmap(picture(QStringLiteral("bmp/search.png")));
    search->setGeometry(pixels(8550, 990, 330, 300));
    auto *numberCaption = new QLabel(QStringLiteral("会员编号"), m_canvas);
    numberCaption->setGeometry(pixels(9100, 990, 900, 300));
    auto *number = new QLineEdit(m_canvas);
    number->setObjectName(QStringLiteral("Text2"));
    number->setGeometry(pixels(10000, 975, 1500, 330));

    // The caller banner, written by the caller-ID window when a call comes.
    auto *recTel = banner(m_canvas, "RecTel", QColor(0, 192, 0));
    QFont big(QStringLiteral("黑体"));
    big.setPointSizeF(26.25);
    big.setBold(true);
    recTel->setFont(big);
    banner(m_canvas, "Label15", QColor(0, 128, 0))->setText(QStringLiteral("来电时间："));
    banner(m_canvas, "Label14", QColor(0, 128, 0));

    for (const StatusItem &item : statusItems) {
        auto *icon = new QLabel(m_canvas);
        icon->setObjectName(QLatin1String(item.icon));
        auto *label = new QLabel(m_canvas);
        label->setObjectName(QLatin1String(item.label));
    }
    m_count = m_canvas->findChild<QLabel *>(QStringLiteral("Label2"));

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
}

void frmMain::buildToolbar()
{
    const int pitch = Twips::px(1080);
    int left = Twips::px(90);
    for (const ToolCommand &c : toolCommands) {
        auto *pic = new ClickLabel(m_canvas);
        pic->setObjectName(QLatin1String(c.picture));
        pic->setPixmap(picture(QLatin1String(c.file)));
        pic->setAlignment(Qt::AlignCenter);
        pic->setGeometry(left, Twips::px(45), pitch, Twips::px(495));
        auto *label = new ClickLabel(m_canvas);
        label->setObjectName(QLatin1String(c.label));
        label->setText(QString::fromUtf8(c.caption));
        label->setAlignment(Qt::AlignCenter);
        label->setGeometry(left, Twips::px(540), pitch, Twips::px(240));
        left += pitch;
    }
}

QAction *frmMain::command(const char *name) const
{
    return findChild<QAction *>(QLatin1String(name));
}

void frmMain::connectCommands()
{
    auto on = [this](const char *name, auto handler) { connect(command(name), &QAction::triggered, this, handler); };
    auto tool = [this](const char *picture, const char *label, auto handler) {
        for (const char *name : {picture, label})
            connect(m_canvas->findChild<ClickLabel *>(QLatin1String(name)), &ClickLabel::clicked, this, handler);
    };

    on("mnuhyzltpgj", [this] {
        switchList(ListMode::Members);
        appState().LastMemberQuery = ListQueries::allMembersForExport();
    });
    on("mnuCustList", [this] { switchList(ListMode::Members); });
    on("mnuAddAction", [this] { switchList(ListMode::Interactions); });
    on("mnuActionList", [this] { switchList(ListMode::Interactions); });
    on("mnuAddService", [this] { switchList(ListMode::PointsExchanges); });
    on("mnuChanceList", [this] { switchList(ListMode::PointsExchanges); });
    on("mnuViewStatusBar", [this] { switchList(ListMode::Sales); });
    on("mnuSalesList", [this] { switchList(ListMode::Sales, true); });
    on("mnuAddChance", [this] { switchList(ListMode::Feedback); });
    on("mnuServiceList", [this] { switchList(ListMode::Feedback); });
    on("mnuAddCust", [] { WindowRegistry::open<frmCustAdd>(); });
    on("mnuCallList", [] { WindowRegistry::open<KvMain>(); });
    on("analyqs", [this] { openAnalysis(); });
    on("salesGc", [this] { openAnalysis(); });
    on("mnuHelp", [] { Desktop::openFile(ProgramFolder::file(QStringLiteral("ClCRMSimple.CHM"))); });
    on("mnuExit", [this] { close(); });

    tool("Image5", "Label8", [this] { newRecord(); });
    for (const auto &[picture, label, item] : {std::tuple{"image14", "Label10", "mnuCustList"},
                                               std::tuple{"Image17", "Label11", "mnuMailPrint"},
                                               std::tuple{"Image15", "Label12", "prtList"},
                                               std::tuple{"Image7", "Label13", "mnuExporttoexcel"},
                                               std::tuple{"Image13", "Label3", "mnuCallList"}}) {
        QAction *action = command(item);
        tool(picture, label, [action] { action->trigger(); });
    }

    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { nodeClicked(item); });
    connect(m_grid, &QTableView::customContextMenuRequested, this,
            [this](const QPoint &at) { m_popup->popup(m_grid->viewport()->mapToGlobal(at)); });
    connect(m_timer, &QTimer::timeout, this, &frmMain::remind);
}

void frmMain::load()
{
    // The whole screen also where no window manager maximises windows.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
    setWindowState(Qt::WindowMaximized);
    buildTree();
    CompanyList();
    setSelectFun(ListModes::text(ListMode::Members));

    const MainStartup::Switches switches = MainStartup::switches(Db::inUse());
    if (switches.startSmsProgram)
        Desktop::startProgram(MainStartup::smsProgram());
    if (switches.reminders) {
        m_timer->setInterval(60000);
        m_timer->start();
    } else {
        m_timer->stop();
    }

    applyRights();
    WindowRegistry::load(QStringLiteral("KvMain"), [] { return new KvMain; });

    m_canvas->findChild<QLabel *>(QStringLiteral("Label4"))
        ->setText(QStringLiteral("当前日期：") + Convert::shortDate(Clock::today()));
    m_canvas->findChild<QLabel *>(QStringLiteral("Label16"))
        ->setText(MainStartup::workModeText(appState().ConnectionString));
}

void frmMain::buildTree()
{
    m_tree->clear();
    QHash<QString, QTreeWidgetItem *> byKey;
    const auto nodes = NavigationTree::nodes(LookupLists::names(Db::inUse(), LookupLists::List::MemberTypes), Rights::has(QStringLiteral("b_rept")));
    for (const NavigationTree::Node &node : nodes) {
        QTreeWidgetItem *item = node.parent.isEmpty() ? new QTreeWidgetItem(m_tree)
                                                      : new QTreeWidgetItem(byKey.value(node.parent));
        item->setText(0, node.text);
        item->setIcon(0, QIcon(picture(QStringLiteral("bmp/tree%1.png").arg(node.icon, 2, 10, QLatin1Char('0')))));
        byKey.insert(node.text, item);
    }
    m_tree->expandAll();
}

void frmMain::applyRights()
{
    auto off = [this](std::initializer_list<const char *> names) {
        for (const char *name : names) {
            if (QAction *a = command(name))
                a->setEnabled(false);
            else if (auto *w = m_canvas->findChild<QWidget *>(QLatin1String(name)))
                w->setEnabled(false);
        }
    };
    auto menuOff = [this](const char *name) {
        QMenu *menu = findChild<QMenu *>(QLatin1String(name));
        menu->setEnabled(false);
        menu->menuAction()->setEnabled(false);
    };
    if (!Rights::has(QStringLiteral("per"))) {
        off({"mnuFileOpen", "mnuFileFind", "frmuser", "mnuExporttoexcel", "prtList", "mnuMailPrint", "mnuFileRename",
             "Image15", "Label12", "Image17", "Label11", "Image7", "Label13"});
        menuOff("mnuSysSet");
    }
    if (!Rights::has(QStringLiteral("d_cust")))
        off({"image16", "Label9"});
    if (!Rights::has(QStringLiteral("b_rept"))) {
        off({"analyqs", "salesGc"});
        menuOff("salesanaly");
    }
}

QString frmMain::SelectFun() const
{
    return m_selectFun->text();
}

void frmMain::setSelectFun(const QString &mode)
{
    m_selectFun->setText(mode);
}

void frmMain::switchList(ListMode mode, bool withCustomField2)
{
    setSelectFun(ListModes::text(mode));
    if (mode == ListMode::Members)
        CompanyList();
    else
        showList(mode, ListQueries::list(mode));
    m_searchFields->clear();
    m_searchFields->addItems(ListModes::searchFields(mode, withCustomField2));
    m_searchFields->setCurrentIndex(-1);
}

void frmMain::showList(ListMode mode, const BoundSql &sql)
{
    // The mode always names the list the grid shows, so that the commands
    // that read it (open, delete) act on the right table.
    setSelectFun(ListModes::text(mode));
    if (!m_model->show(mode, sql))
        return; // no rows; the count keeps its text
    const auto &columns = ListModes::columns(mode);
    for (int i = 0; i < m_model->columnCount(); ++i) {
        const int width = i < columns.size() ? columns.at(i).widthTwips : 1000;
        m_grid->setColumnHidden(i, width == 0);
        if (width > 0)
            m_grid->setColumnWidth(i, Twips::px(width));
    }
    m_count->setText(QStringLiteral("%1 条记录").arg(m_model->rowCount()));
}

void frmMain::DataGridFresh(const BoundSql &sql)
{
    appState().LastMemberQuery = sql;
    showList(ListMode::Members, sql);
}

void frmMain::CompanyList()
{
    DataGridFresh(ListQueries::list(ListMode::Members));
}

void frmMain::ActionList(const BoundSql &sql)
{
    showList(ListMode::Interactions, sql);
}

void frmMain::ChanceList(const BoundSql &sql)
{
    showList(ListMode::PointsExchanges, sql);
}

void frmMain::SalesList(const BoundSql &sql)
{
    showList(ListMode::Sales, sql);
}

void frmMain::ServiceList(const BoundSql &sql)
{
    showList(ListMode::Feedback, sql);
}

void frmMain::showMembersOfType(const QString &memberType)
{
    setSelectFun(ListModes::text(ListMode::Members));
    m_searchFields->clear();
    m_searchFields->addItems(ListModes::searchFields(ListMode::Members));
    m_searchFields->setCurrentIndex(-1);
    DataGridFresh(ListQueries::membersOfType(memberType));
}

void frmMain::nodeClicked(QTreeWidgetItem *item)
{
    if (!item || item->childCount() > 0)
        return;
    using A = NavigationTree::Action;
    const QString text = item->text(0);
    switch (NavigationTree::actionOf(text)) {
    case A::NewMember: WindowRegistry::open<frmCustAdd>(); break;
    case A::AllMembers: command("mnuhyzltpgj")->trigger(); break;
    case A::InteractionList: switchList(ListMode::Interactions); break;
    case A::PointsExchangeList: switchList(ListMode::PointsExchanges); break;
    case A::SalesList: switchList(ListMode::Sales); break;
    case A::FeedbackList: switchList(ListMode::Feedback); break;
    case A::TrendAnalysis:
    case A::CompositionAnalysis: openAnalysis(); break;
    case A::MemberType: showMembersOfType(text); break;
    // Their windows come with the sales, member-care and report windows.
    case A::NewInteraction:
    case A::NewPointsExchange:
    case A::NewSale:
    case A::NewFeedback:
    case A::Recharge:
    case A::RechargeList: break;
    }
}

void frmMain::newRecord()
{
    if (SelectFun() == ListModes::text(ListMode::Members))
        WindowRegistry::open<frmCustAdd>();
}

void frmMain::openAnalysis()
{
    if (!Rights::has(QStringLiteral("b_rept"))) {
        Messages::critical(this, QStringLiteral("您无权查看报表"), QStringLiteral("资料"));
        return;
    }
}

void frmMain::remind()
{
    // The reminder window that lists what is due comes with member care.
    ReminderChecks::firstDue(Db::inUse(), Clock::now(), appState().OperatorName);
}

int frmMain::outerWidthTwips() const
{
    return (m_canvas->width() + Twips::frameWidth) * Twips::perPixel;
}

void frmMain::SizeControls(float &treeWidth)
{
    const int width = MainLayout::treeWidth(qRound(treeWidth), outerWidthTwips());
    treeWidth = float(width);
    const QSize inner = m_canvas->size() * Twips::perPixel;
    const MainLayout::Places places = MainLayout::place(width, inner, m_dragBarTop);
    auto toPixels = [](const QRect &r) { return pixels(r.x(), r.y(), r.width(), r.height()); };
    m_tree->setGeometry(toPixels(places.tree));
    m_splitter->setGeometry(toPixels(places.splitter));
    m_grid->setGeometry(toPixels(places.grid));
    m_splitter->raise();

    auto *recTel = m_canvas->findChild<QLabel *>(QStringLiteral("RecTel"));
    recTel->setGeometry(pixels(7800, 120, 4100, 600));
    m_canvas->findChild<QLabel *>(QStringLiteral("Label15"))->setGeometry(pixels(7800 + 4100, 120, 4000, 330));
    m_canvas->findChild<QLabel *>(QStringLiteral("Label14"))->setGeometry(pixels(7800 + 4100, 480, 4000, 330));

    m_operatorIcon->setPixmap(picture(QStringLiteral("bmp/Security_2.ico")));
    m_operator->setText(QStringLiteral("操作员：") + appState().OperatorName);
    layoutStatusRow(inner.height());
}

void frmMain::layoutStatusRow(int innerHeightTwips)
{
    for (const StatusItem &item : statusItems) {
        auto *icon = m_canvas->findChild<QLabel *>(QLatin1String(item.icon));
        icon->setPixmap(picture(QLatin1String(item.file)));
        icon->setGeometry(pixels(item.iconLeft, innerHeightTwips - 250, 255, 255));
        auto *label = m_canvas->findChild<QLabel *>(QLatin1String(item.label));
        label->setGeometry(pixels(item.labelLeft, innerHeightTwips - 220, 4000, 240));
    }
}

void frmMain::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    if (m_canvas)
        m_canvas->setOuterExtraHeight(menuBar()->height() + Twips::frameHeight);
}

bool frmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_canvas && event->type() == QEvent::Resize) {
        SizeControls(m_treeWidth); // the splitter stays where it stands
    } else if (watched == m_splitter) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (mouse->button() != Qt::LeftButton)
                break;
            m_dragBarTop = MainLayout::treeTop;
            m_dragBarLeft = qRound(m_treeWidth);
            m_dragBar->setGeometry(m_splitter->x(), m_splitter->y(), m_splitter->width() / 2,
                                   m_splitter->height() - Twips::px(20));
            m_dragBar->show();
            m_dragBar->raise();
            m_dragging = true;
            return true;
        case QEvent::MouseMove:
            if (m_dragging) {
                const int position = qRound(m_treeWidth) + qRound(mouse->position().x()) * Twips::perPixel;
                m_dragBarLeft = MainLayout::dragBarLeft(position, outerWidthTwips());
                m_dragBar->move(Twips::px(m_dragBarLeft), m_dragBar->y());
            }
            return true;
        case QEvent::MouseButtonRelease:
            if (m_dragging) {
                m_treeWidth = float(m_dragBarLeft);
                SizeControls(m_treeWidth);
                m_dragBar->hide();
                m_dragging = false;
            }
            return true;
        default: break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
