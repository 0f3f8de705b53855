/*
 * Runs the main window: a navigation tree, a splitter and a list grid on a canvas laid out in
 * twips, with a toolbar, a quick-search row, a caller banner and a status row. Menu items, toolbar
 * pictures and tree nodes all lead to switchList or showList. These record the list's mode in the
 * hidden SelectFun box and have readList fill the shared ListModel off the window's thread through
 * a WindowWork; listShown then sizes the columns and shows the count. Canvas resizes and splitter
 * drags both go through SizeControls, which keeps m_treeWidth in twips, and a timer runs remind.
 */
#include "frmmain.h"

#include "clicklabel.h"
#include "listmodel.h"
#include "listqueries.h"
#include "maincanvas.h"
#include "mainlayout.h"
#include "mainstartup.h"
#include "menushortcuts.h"
#include "navigationtree.h"
#include "reminderchecks.h"
#include "singleinstance.h"

#include "members/lookuplists.h"
#include "shared/backup/databasebackup.h"
#include "shared/data/state/appstate.h"
#include "shared/data/values/clock.h"
#include "shared/data/values/conversions.h"
#include "shared/data/sessions/database.h"
#include "shared/data/sessions/serverwait.h"
#include "shared/data/state/notifier.h"
#include "shared/ui/desktop.h"
#include "shared/ui/layouttable.h"
#include "shared/ui/listfailures.h"
#include "shared/ui/messages.h"
#include "shared/ui/openers.h"
#include "shared/data/files/folders.h"
#include "shared/data/state/programinfo.h"
#include "shared/data/saves/result.h"
#include "shared/data/state/rights.h"
#include "shared/ui/twips.h"
#include "shared/ui/windowregistry.h"
#include "shared/ui/windowwork.h"

#include <QBitmap>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLockFile>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>

namespace {

// A picture beside the program; bitmaps show magenta as see-through.
QPixmap picture(const QString &relative)
{
    QPixmap pixmap(ProgramFiles::file(relative));
    // Only names ending in .bmp get the magenta mask; a file that fails to load comes back as a
    // null pixmap without one.
    if (!pixmap.isNull() && relative.endsWith(QLatin1String(".bmp")))
        pixmap.setMask(pixmap.createMaskFromColor(QColor(255, 0, 255)));
    return pixmap;
}

QRect pixels(int left, int top, int width, int height)
{
    return Twips::rect(left, top, width, height);
}

// A list column's width: the design's, widened to its caption and to its
// longest usual value in the font the grid shows (the design's twips were
// drawn for another font).
int columnWidth(const QTableView *grid, int column, const ListModes::Column &c)
{
    // What a cell's text takes besides its letters: the item's margins and
    // the grid line.
    const int cellMargins = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1)
                            + (grid->showGrid() ? 1 : 0);
    // An empty widest value leaves the measured width at zero, so the design's width or the
    // caption decides alone.
    const QString widest = ListModes::widestValue(c);
    // Letters take fractions of a pixel: a width rounded down elides the last.
    const int value = widest.isEmpty()
                          ? 0
                          : int(std::ceil(QFontMetricsF(grid->font()).horizontalAdvance(widest))) + cellMargins;
    // Example: a design width that comes to 80 pixels, a measured value of 97 and a caption hint
    // of 70 give a column 97 pixels wide.
    return std::max({Twips::px(c.widthTwips), value, grid->horizontalHeader()->sectionSizeHint(column)});
}

// One entry of the bottom status row: an icon label and a text label beside it, their left edges
// in twips, and the picture file the icon shows.
struct StatusItem
{
    const char *icon;
    const char *label;
    int iconLeft;
    int labelLeft;
    int labelWidth; // up to the next icon
    const char *file;
    Layout::Kind kind; // the list's count is a figure
};

// Each entry makes two labels in controls() and is placed again by layoutStatusRow; the list count
// is written into Label2.
const StatusItem statusItems[] = {
    {"Image8", "Label2", 300, 600, 2880, "bmp/IMSmallToolbarGroup.ico", Layout::FigureLabel},
    {"Image9", "Label4", 3500, 3830, 7650, "bmp/clock.bmp", Layout::Label},
    {"Image6", "Label16", 11500, 11800, 4000, "bmp/workmode.ico", Layout::Label},
};

// A toolbar command: a picture and a caption beneath it, both clickable, with the caption's text
// and the picture's file.
struct ToolCommand
{
    const char *picture;
    const char *label;
    const char *caption;
    const char *file;
};

// The order here is the toolbar's order from left to right; connectCommands binds the commands by
// object name, not by position.
const ToolCommand toolCommands[] = {
    {"Image5", "Label8", "新增操作", "bmp/tb_new.png"},      {"image16", "Label9", "删除操作", "bmp/tb_delete.png"},
    {"image14", "Label10", "会员列表", "bmp/tb_members.png"}, {"Image17", "Label11", "打印信封标签", "bmp/tb_labels.png"},
    {"Image15", "Label12", "列表打印", "bmp/tb_print.png"},   {"Image7", "Label13", "导出到Excel", "bmp/tb_excel.png"},
    {"Image13", "Label3", "来电记录", "bmp/tb_calls.png"},
};

} // namespace

// Claims the single-instance lock first; when another copy runs, the constructor returns before
// any control is built, which is why the destructor and resizeEvent test m_model and m_canvas
// before use.
frmMain::frmMain(QWidget *parent)
    : QMainWindow(parent)
    , m_dragBarTop(MainLayout::dragBarDesignTop)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(ProgramInfo::title());
    SingleInstance::Claim claim = SingleInstance::claim();
    // The lock moves into the window, which holds it as long as the window lives.
    m_instanceLock = std::move(claim.lock);
    if (claim.otherCopyRuns) {
        // Another copy runs: this one ends before anything is shown.
        SingleInstance::endProgram();
        return;
    }
    // The design's smallest width is the whole window's, border included.
    setMinimumWidth(Twips::px(3000) - Twips::frameWidth);
    // The design's starting size, 12285 by 7605 twips, which load then replaces with the maximised
    // screen.
    resize(Twips::px(12285), Twips::px(7605));
    // connectCommands finds actions and labels by object name, so buildControls and buildMenus
    // must run before it; load then fills what they made.
    buildControls();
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

namespace {

// The factory Layout::build uses for Custom entries that must be ClickLabels, so that they can
// emit clicked.
QWidget *clickLabel(QWidget *parent)
{
    return new ClickLabel(parent);
}

// The controls of the client area. The tree, splitter and grid are placed by
// SizeControls, the status row by layoutStatusRow.
const Layout::Table &controls()
{
    using namespace Layout;
    // Built once, on first use: the fixed entries, then two labels for each status item, then a
    // picture and a caption for each toolbar command.
    static const Table table = [] {
        Table t = {
            {ListView, "tvTreeView", {}, 0, 1320, 2400, 4000},
            {Custom, "imgSplitter", {}, 2400, 1320, 90, 4000},
            {Custom, "picSplitter", {}, 0, 0, 45, 4000},
            {Grid, "DataGrid1", {}, 2440, 1320, 9000, 4000},
            {Hidden, "SelectFun", "CustList", 0, 0, 0, 0},
            {Label, "Image11", {}, 360, 1005, 375, 255},
            {Label, "Label6", {}, 720, 1005, 1815, 300},
            // The quick-search row above the grid.
            {Label, {}, "快速查询：", 2520, 990, 1050, 300},
            {ListBox, "ComboSearch", {}, 3570, 975, 1700, 330},
            {ListBox, "Combo2", "|包含|不包含|等于|不等于|从...开始|以...结束", 5330, 975, 1300, 330},
            {TextBox, "Text1", {}, 6690, 975, 1800, 330},
            {Custom, "Command2", {}, 8550, 990, 330, 300, {}, clickLabel},
            {Label, {}, "会员编号", 9100, 990, 900, 300},
            {TextBox, "Text2", {}, 10000, 975, 1500, 330},
            // The caller banner, written when a call comes.
            {Label, "RecTel", {}, 7800, 120, 4100, 600},
            {Label, "Label15", "来电时间：", 11900, 120, 4000, 330},
            {Label, "Label14", {}, 11900, 480, 4000, 330},
        };
        for (const StatusItem &item : statusItems) {
            // Icons and labels start at top 0; layoutStatusRow moves them to the canvas bottom
            // once its height is known.
            t.append({Label, QLatin1String(item.icon), {}, item.iconLeft, 0, 255, 255});
            t.append({item.kind, QLatin1String(item.label), {}, item.labelLeft, 0, item.labelWidth, 240});
        }
        // The toolbar: pictures with their captions beneath, 1080 twips apart.
        int left = 90;
        for (const ToolCommand &c : toolCommands) {
            // Worked: the first command sits at 90 twips, the second at 1170, the seventh at 6570.
            t.append({Custom, QLatin1String(c.picture), {}, left, 45, 1080, 495, {}, clickLabel});
            t.append({Custom, QLatin1String(c.label), QString::fromUtf8(c.caption), left, 540, 1080, 240, {}, clickLabel});
            left += 1080;
        }
        return t;
    }();
    return table;
}

} // namespace

void frmMain::buildControls()
{
    m_canvas = new MainCanvas(this);
    setCentralWidget(m_canvas);
    // The canvas's own events go to eventFilter, which lays the controls out again on each resize.
    m_canvas->installEventFilter(this);
    Layout::build(m_canvas, controls());
    auto find = [this](const char *name) { return m_canvas->findChild<QWidget *>(QLatin1String(name)); };

    m_tree = qobject_cast<QTreeWidget *>(find("tvTreeView"));
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(true);
    m_tree->setIconSize(QSize(16, 16));
    // Long node texts scroll rather than being cut short.
    m_tree->header()->setStretchLastSection(false);
    m_tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);

    m_splitter = find("imgSplitter");
    m_splitter->setCursor(Qt::SizeHorCursor);
    // The splitter's mouse events go to eventFilter, which drives the drag bar from them.
    m_splitter->installEventFilter(this);

    // A grey bar, hidden until a drag starts, that follows the mouse while the tree and grid stay
    // where they are until the button is released.
    m_dragBar = find("picSplitter");
    m_dragBar->setAutoFillBackground(true);
    QPalette grey = m_dragBar->palette();
    grey.setColor(QPalette::Window, QColor(128, 128, 128));
    m_dragBar->setPalette(grey);
    m_dragBar->hide();

    m_model = new ListModel(this);
    // Separate works let a plain list and a search be stopped one without the other; readList
    // counts a read as a search only when its work is m_searching.
    m_listing = new WindowWork(this);
    m_searching = new WindowWork(this, QStringLiteral("正在查询…"));
    m_lookingUp = new WindowWork(this, QStringLiteral("正在查询…"));
    m_grid = qobject_cast<QTableView *>(find("DataGrid1"));
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSortingEnabled(false); // lists are ordered by their statement
    m_grid->verticalHeader()->setDefaultSectionSize(Twips::px(300));
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setToolTip(QStringLiteral("双击打开记录详细信息"));
    m_grid->horizontalHeader()->setSectionsClickable(true);
    new MenuShortcuts(menuBar(), {m_grid, m_tree});

    // The hidden SelectFun box holds the name of the list shown, which SelectFun() hands back to
    // the commands that act on the current record.
    m_selectFun = qobject_cast<QLineEdit *>(find("SelectFun"));
    m_operatorIcon = qobject_cast<QLabel *>(find("Image11"));
    m_operator = qobject_cast<QLabel *>(find("Label6"));
    m_searchFields = qobject_cast<QComboBox *>(find("ComboSearch"));
    m_searchFields->addItems(ListModes::designSearchFields());
    // No comparison is chosen at start.
    qobject_cast<QComboBox *>(find("Combo2"))->setCurrentIndex(-1);
    qobject_cast<ClickLabel *>(find("Command2"))->setPixmap(picture(QStringLiteral("bmp/search.png")));

    auto colour = [](QWidget *label, const QColor &c) {
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, c);
        label->setPalette(pal);
    };
    QWidget *recTel = find("RecTel");
    colour(recTel, QColor(0, 192, 0));
    QFont big(QStringLiteral("黑体"));
    big.setPointSizeF(26.25);
    big.setBold(true);
    recTel->setFont(big);
    colour(find("Label15"), QColor(0, 128, 0));
    colour(find("Label14"), QColor(0, 128, 0));

    for (const ToolCommand &c : toolCommands) {
        auto *pic = qobject_cast<ClickLabel *>(find(c.picture));
        pic->setPixmap(picture(QLatin1String(c.file)));
        pic->setAlignment(Qt::AlignCenter);
        qobject_cast<ClickLabel *>(find(c.label))->setAlignment(Qt::AlignCenter);
    }
    m_count = qobject_cast<QLabel *>(find("Label2"));

    // The reminder timer; load and the reminderTimerChanged notice set its interval and start or
    // stop it.
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
}

// Any QAction among this window's descendants with that object name, or null when there is none.
QAction *frmMain::command(const char *name) const
{
    return findChild<QAction *>(QLatin1String(name));
}

void frmMain::connectCommands()
{
    // The items this window handles itself; the others run their subsystems' openers.
    QSet<QString> handled;
    // Each item bound here is remembered in handled, so that the later loop does not also bind it
    // to a subsystem's opener.
    auto on = [this, &handled](const char *name, auto handler) {
        handled.insert(QLatin1String(name));
        connect(command(name), &QAction::triggered, this, handler);
    };
    auto tool = [this](const char *picture, const char *label, auto handler) {
        for (const char *name : {picture, label})
            connect(m_canvas->findChild<ClickLabel *>(QLatin1String(name)), &ClickLabel::clicked, this, handler);
    };

    // All members: lists them, then also sets the query the export takes to every member.
    on("mnuhyzltpgj", [this] {
        switchList(ListMode::Members);
        appState().LastMemberQuery = ListQueries::allMembers();
    });
    on("mnuCustList", [this] { switchList(ListMode::Members); });
    on("mnuAddAction", [this] { switchList(ListMode::Interactions); });
    on("mnuActionList", [this] { switchList(ListMode::Interactions); });
    on("mnuAddService", [this] { switchList(ListMode::PointsExchanges); });
    on("mnuChanceList", [this] { switchList(ListMode::PointsExchanges); });
    on("mnuViewStatusBar", [this] { switchList(ListMode::Sales); });
    // Only this item asks switchList for the search fields with withCustomField2 set.
    on("mnuSalesList", [this] { switchList(ListMode::Sales, true); });
    on("mnuAddChance", [this] { switchList(ListMode::Feedback); });
    on("mnuServiceList", [this] { switchList(ListMode::Feedback); });
    on("mnuExporttoexcel", [this] { exportCommand(); });
    on("prtList", [this] { printMembers(QStringLiteral("DataReport2"), QStringLiteral("只有在会员列表状态下才能打印查义结果")); });
    on("mnuMailPrint", [this] { printMembers(QStringLiteral("DataReport1"), QStringLiteral("只有在会员列表状态下才能打印")); });
    on("mnudatabak", [this] { backUpDatabase(); });
    on("mnuHelp", [this] { openHelp(); });
    // The program quits only when close() reports that the window did close.
    on("mnuExit", [this] {
        if (close())
            QCoreApplication::quit();
    });
    // The pop-up's items open the same dialogs as their menu items, then
    // close the member detail window, whose member the dialog has taken.
    for (const auto &[item, same] : {std::pair{"frmsal", "mnu56577"}, std::pair{"mnuaction", "mnujiaowan"},
                                     std::pair{"mnuNewCZ", "mnuhycz"}, std::pair{"mnuhyfk", "mnufankui"}}) {
        const QString name = QLatin1String(item), menuItem = QLatin1String(same);
        on(item, [this, name, menuItem] { popUpItemChosen(name, menuItem); });
    }

    // Both the picture and its caption run the command.
    tool("Image5", "Label8", [this] { NewRecord(); });
    tool("image16", "Label9", [this] { DeleteCurrentRecord(); });
    for (const auto &[picture, label, item] : {std::tuple{"image14", "Label10", "mnuCustList"},
                                               std::tuple{"Image17", "Label11", "mnuMailPrint"},
                                               std::tuple{"Image15", "Label12", "prtList"},
                                               std::tuple{"Image7", "Label13", "mnuExporttoexcel"},
                                               std::tuple{"Image13", "Label3", "mnuCallList"}}) {
        // The action is looked up once here; a click triggers it, so the toolbar runs exactly what
        // the menu item runs.
        QAction *action = command(item);
        tool(picture, label, [action] { action->trigger(); });
    }

    // Items whose windows belong to other subsystems run those subsystems' openers.
    for (QAction *action : findChildren<QAction *>()) {
        // Only named actions not bound above that have a registered opener are connected; any
        // others stay unconnected here.
        const QString name = action->objectName();
        if (!name.isEmpty() && !handled.contains(name) && Openers::has(name))
            connect(action, &QAction::triggered, this, [name] { Openers::run(name); });
    }

    // The quick search and the member-number box.
    connect(m_canvas->findChild<ClickLabel *>(QStringLiteral("Command2")), &ClickLabel::clicked, this,
            &frmMain::quickSearch);
    // Return in the search text runs the same quick search as the search button.
    connect(m_canvas->findChild<QLineEdit *>(QStringLiteral("Text1")), &QLineEdit::returnPressed, this,
            &frmMain::quickSearch);
    connect(m_canvas->findChild<QLineEdit *>(QStringLiteral("Text2")), &QLineEdit::returnPressed, this,
            &frmMain::lookUpMemberNumber);

    connect(&notifier(), &Notifier::listRequested, this, &frmMain::showRequestedList);
    // An incoming call fills the banner: the number in the large label, the time after its
    // caption, and who is calling beneath.
    connect(&notifier(), &Notifier::incomingCall, this,
            [this](const QString &number, const QString &time, const QString &who) {
                m_canvas->findChild<QLabel *>(QStringLiteral("RecTel"))->setText(number);
                m_canvas->findChild<QLabel *>(QStringLiteral("Label15"))->setText(QStringLiteral("来电时间:") + time);
                m_canvas->findChild<QLabel *>(QStringLiteral("Label14"))->setText(who);
            });
    // Zero or fewer minutes stops the timer; otherwise it fires every that many minutes, for
    // example 5 gives an interval of 300000 ms.
    connect(&notifier(), &Notifier::reminderTimerChanged, this, [this](int minutes) {
        if (minutes > 0) {
            m_timer->setInterval(minutes * 60000);
            m_timer->start();
        } else {
            m_timer->stop();
        }
    });
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { nodeClicked(item); });
    connect(m_grid, &QTableView::customContextMenuRequested, this,
            [this](const QPoint &at) { popUpNewMenu(m_grid->viewport()->mapToGlobal(at)); });
    // A double click opens the record of that row, whichever column was clicked.
    connect(m_grid, &QTableView::doubleClicked, this, [this](const QModelIndex &index) { openRecord(index.row()); });
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, &frmMain::sortMembers);
    m_grid->installEventFilter(this);
    // For lists read a page at a time the count arrives later than the rows, so it is shown again
    // when the model knows it.
    connect(m_model, &SnapshotModel::countKnown, this, &frmMain::showCount);
    // Rows that come in above the rows shown (those between the first pages
    // and the end Ctrl+End showed) leave the rows shown where they stand.
    connect(m_model, &QAbstractItemModel::rowsAboutToBeInserted, this, [this](const QModelIndex &, int first) {
        // Keeps the scroll position only when the first visible row is at or after the insertion
        // point; -1 means the scroll is left alone.
        m_scrolledAbove = m_grid->rowAt(0) >= first ? m_grid->verticalScrollBar()->value() : -1;
    });
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int last) {
        if (m_scrolledAbove < 0)
            return;
        m_grid->doItemsLayout(); // the scroll range of the rows now there
        // The grid scrolls a row at a time.
        m_grid->verticalScrollBar()->setValue(m_scrolledAbove + last - first + 1);
        m_scrolledAbove = -1;
    });
    // So too when fewer rows come in than stood for them.
    connect(m_model, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this](const QModelIndex &, int, int last) {
        // Only rows strictly after the removed range are kept in place; a first visible row inside
        // the range is gone, so nothing is kept.
        m_scrolledAbove = m_grid->rowAt(0) > last ? m_grid->verticalScrollBar()->value() : -1;
    });
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex &, int first, int last) {
        if (m_scrolledAbove < 0)
            return;
        m_grid->doItemsLayout();
        // Example: at 500 with rows 100 to 199 removed, the value becomes 400.
        m_grid->verticalScrollBar()->setValue(m_scrolledAbove - (last - first + 1));
        m_scrolledAbove = -1;
    });
    // Said after the paint or scroll that met it.
    connect(m_model, &SnapshotModel::readFailed, this, &frmMain::listReadFailed, Qt::QueuedConnection);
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
    // The grid starts on the member list.
    setSelectFun(ListModes::text(ListMode::Members));

    // The start switches are read from the database in use; with reminders on, the timer starts at
    // one minute until a notice changes it.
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
    // The openers declared for the main window's load run after rights are applied, so they find
    // menus as the rights left them.
    Openers::runAll(Opener::When::MainWindowLoads);

    m_canvas->findChild<QLabel *>(QStringLiteral("Label4"))
        ->setText(QStringLiteral("当前日期：") + Convert::shortDate(Clock::today()));
    m_canvas->findChild<QLabel *>(QStringLiteral("Label16"))
        ->setText(MainStartup::workModeText(appState().ConnectionString));
    // Found (and removed) before any backup of this run can start; said
    // once the window is up.
    QTimer::singleShot(0, this, [this, said = DatabaseBackup::unfinishedAtStart()] { reportUnfinishedBackup(said); });
}

void frmMain::buildTree()
{
    m_tree->clear();
    QHash<QString, QTreeWidgetItem *> byKey;
    const auto nodes = NavigationTree::nodes(LookupLists::names(Db::inUse(), LookupLists::List::MemberTypes), Rights::has(QStringLiteral("b_rept")));
    for (const NavigationTree::Node &node : nodes) {
        // A child's parent is looked up by its text, the key each item is stored under, so a
        // parent must come before its children in the nodes.
        QTreeWidgetItem *item = node.parent.isEmpty() ? new QTreeWidgetItem(m_tree)
                                                      : new QTreeWidgetItem(byKey.value(node.parent));
        item->setText(0, node.text);
        // Icon numbers are padded to two digits: icon 3 reads bmp/tree03.png.
        item->setIcon(0, QIcon(picture(QStringLiteral("bmp/tree%1.png").arg(node.icon, 2, 10, QLatin1Char('0')))));
        byKey.insert(node.text, item);
    }
    m_tree->expandAll();
    // As wide as its widest node, whatever the font: a larger one widens the
    // tree rather than cut its texts.
    m_tree->resizeColumnToContents(0);
    const int widest = m_tree->columnWidth(0) + 2 * m_tree->frameWidth()
                       + m_tree->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_tree);
    // The tree only ever widens here: a width already larger, as after a splitter drag, is kept.
    m_treeWidth = std::max(m_treeWidth, float(Twips::fromPx(widest)));
}

void frmMain::applyRights()
{
    // A name is tried as a menu action first, then as a canvas control, so toolbar pictures and
    // captions are disabled too; an unknown name is skipped.
    auto off = [this](std::initializer_list<const char *> names) {
        for (const char *name : names) {
            if (QAction *a = command(name))
                a->setEnabled(false);
            else if (auto *w = m_canvas->findChild<QWidget *>(QLatin1String(name)))
                w->setEnabled(false);
        }
    };
    // Disables both the menu and the entry that opens it in the menu bar.
    auto menuOff = [this](const char *name) {
        QMenu *menu = findChild<QMenu *>(QLatin1String(name));
        menu->setEnabled(false);
        menu->menuAction()->setEnabled(false);
    };
    // Each missing right turns off a fixed set of items and toolbar buttons; nothing is turned
    // back on here, so rights only narrow what the menus offer.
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
    // Members go through CompanyList, so the export's query is reset to the whole member list as
    // well.
    if (mode == ListMode::Members)
        CompanyList();
    else
        showList(mode, ListQueries::list(mode));
    // The search fields follow the list and start with none chosen.
    m_searchFields->clear();
    m_searchFields->addItems(ListModes::searchFields(mode, withCustomField2));
    m_searchFields->setCurrentIndex(-1);
}

void frmMain::showList(ListMode mode, const ListQuery &query)
{
    // A list or a search under way gives way to the list chosen now.
    m_searching->stop();
    m_listing->stop();
    // The mode always names the list the grid shows, so that the commands
    // that read it (open, delete) act on the right table.
    setSelectFun(ListModes::text(mode));
    if (!Rights::hasScope(appState().UserRights)) {
        // Rights that name no record scope list nothing; the count stays.
        m_model->clear();
        return;
    }
    m_count->clear();
    // Read a page at a time; showCount fills the count once the model knows it.
    readList(m_listing, mode, query, ListReading::FirstPage);
}

void frmMain::showFound(ListMode mode, const ListQuery &query)
{
    // A search already running is not interrupted: this one is dropped, whereas showList stops
    // whatever work runs.
    if (m_searching->isRunning())
        return;
    m_listing->stop();
    setSelectFun(ListModes::text(mode));
    m_model->clear();
    m_count->clear();
    if (!Rights::hasScope(appState().UserRights))
        return;
    // A search reads every row at once, so its count can show as soon as the rows arrive.
    readList(m_searching, mode, query, ListReading::Whole);
}

void frmMain::readList(WindowWork *work, ListMode mode, const ListQuery &query, ListReading reading)
{
    // Never the rows of another list while this one is read, nor after a stop.
    m_model->clear();
    // Only searches update the export's member query, and only once their rows have been shown.
    const bool search = work == m_searching;
    readListAside(
        work, query,
        [this, mode, query, search](const Db::Connection &db, SnapshotModel::Read read, const QString &openError) {
            // A read that cannot be shown leaves its reason in the model and is reported the same
            // way as a later read failure.
            if (!m_model->showRead(mode, query, db, std::move(read), openError)) {
                listReadFailed(m_model->failure());
                return;
            }
            // What the export takes is the member list shown.
            if (search && mode == ListMode::Members)
                appState().LastMemberQuery = query;
            listShown(mode);
        },
        reading);
}

void frmMain::listShown(ListMode mode)
{
    const auto &columns = ListModes::columns(mode);
    for (int i = 0; i < m_model->columnCount(); ++i) {
        // Columns beyond the mode's list get a default of 1000 twips; a width of zero hides the
        // column.
        const ListModes::Column column = i < columns.size() ? columns.at(i) : ListModes::Column{{}, 1000};
        m_grid->setColumnHidden(i, column.widthTwips == 0);
        if (column.widthTwips > 0)
            m_grid->setColumnWidth(i, columnWidth(m_grid, i, column));
    }
    showCount();
    selectFirstRow();
}

void frmMain::showCount()
{
    // A long list's count follows its first page.
    m_count->setText(m_model->isComplete() ? QStringLiteral("%1 条记录").arg(m_model->rowCount()) : QString());
}

void frmMain::listReadFailed(const QString &reason)
{
    // Never a list that looks empty or complete with a count of before.
    m_count->setText(Reason::readFailed());
    Messages::critical(this, reason, windowTitle());
}

// An unknown mode text is ignored; an empty query means the mode's default list.
void frmMain::showRequestedList(const QString &modeText, const ListQuery &query)
{
    const auto mode = ListModes::fromText(modeText);
    if (!mode)
        return;
    if (query.isEmpty()) {
        if (*mode == ListMode::Members)
            CompanyList();
        else
            showList(*mode, ListQueries::list(*mode));
    } else if (*mode == ListMode::Members) {
        // A member query also becomes the export's query.
        DataGridFresh(query);
    } else {
        showList(*mode, query);
    }
}

void frmMain::DataGridFresh(const ListQuery &query)
{
    // Set before the list is read, so the export's query holds even when reading then fails.
    appState().LastMemberQuery = query;
    showList(ListMode::Members, query);
}

void frmMain::CompanyList()
{
    DataGridFresh(ListQueries::list(ListMode::Members));
}

void frmMain::ActionList(const ListQuery &query)
{
    showList(ListMode::Interactions, query);
}

void frmMain::ChanceList(const ListQuery &query)
{
    showList(ListMode::PointsExchanges, query);
}

void frmMain::SalesList(const ListQuery &query)
{
    showList(ListMode::Sales, query);
}

void frmMain::ServiceList(const ListQuery &query)
{
    showList(ListMode::Feedback, query);
}

// Like switchList for members, but with a query for one member type instead of all members.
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
    // Nodes with children only fold and unfold; only leaves act.
    if (!item || item->childCount() > 0)
        return;
    using A = NavigationTree::Action;
    const QString text = item->text(0);
    switch (NavigationTree::actionOf(text)) {
    case A::NewMember: Openers::run(QStringLiteral("mnuAddCust")); break;
    // Run through the menu action, so the export's query is reset just as the menu item resets it.
    case A::AllMembers: command("mnuhyzltpgj")->trigger(); break;
    case A::InteractionList: switchList(ListMode::Interactions); break;
    case A::PointsExchangeList: switchList(ListMode::PointsExchanges); break;
    case A::SalesList: switchList(ListMode::Sales); break;
    case A::FeedbackList: switchList(ListMode::Feedback); break;
    case A::TrendAnalysis: Openers::run(QStringLiteral("analyqs")); break;
    case A::CompositionAnalysis: Openers::run(QStringLiteral("salesGc")); break;
    // A member-type node's text is the type itself.
    case A::MemberType: showMembersOfType(text); break;
    // Windows of other subsystems: their openers, once those are declared.
    case A::NewInteraction: Openers::run(QStringLiteral("mnujiaowan")); break;
    case A::NewPointsExchange: Openers::run(QStringLiteral("mnuAddSales")); break;
    case A::NewSale: Openers::run(QStringLiteral("mnu56577")); break;
    case A::NewFeedback: Openers::run(QStringLiteral("mnufankui")); break;
    case A::Recharge: Openers::run(QStringLiteral("mnuhycz")); break;
    case A::RechargeList: Openers::run(QStringLiteral("mnuContectList")); break;
    }
}

void frmMain::remind()
{
    // While the server is being waited for, the check is put off until the waits end and then runs
    // again.
    if (Db::ServerWait::waiting())
        return Db::ServerWait::afterWaits(this, [this] { remind(); });
    // One check at a time; a window that goes stops its check.
    if (m_reminding && !m_reminding->hasEnded())
        return;
    // The checks look at every member: away from the window, without a word
    // (nobody asked for them); the reminder window lists every due reminder
    // itself, and says what it cannot read.
    QString openError;
    // The time and the operator name are taken on this thread when the check starts; the aside
    // work opens a connection of its own.
    m_reminding = AsideWork::start<bool>(
        Db::inUse(&openError),
        [now = Clock::now(), operatorName = appState().OperatorName, openError](AsideWork::Control &control) {
            QString why;
            const Db::Connection aside = AsideReads::open(control, openError, &why);
            // A connection that cannot be opened counts as nothing due.
            return aside.isValid() && ReminderChecks::firstDue(aside, now, operatorName).has_value();
        },
        this,
        [this](bool due) {
            // The reminder window also opens only after any server waits have ended.
            if (due)
                Db::ServerWait::afterWaits(this, [] { Openers::run(QStringLiteral("sysalert")); });
        });
}

// The canvas width plus the window frame, in twips, as the design measured the whole window.
int frmMain::outerWidthTwips() const
{
    return Twips::fromPx(m_canvas->width() + Twips::frameWidth);
}

void frmMain::SizeControls(float &treeWidth)
{
    // MainLayout bounds the tree width by the window's width; the bounded width is written back,
    // so later drags start from it.
    const int width = MainLayout::treeWidth(qRound(treeWidth), outerWidthTwips());
    treeWidth = float(width);
    const QSize inner(Twips::fromPx(m_canvas->width()), Twips::fromPx(m_canvas->height()));
    const MainLayout::Places places = MainLayout::place(width, inner, m_dragBarTop);
    auto toPixels = [](const QRect &r) { return pixels(r.x(), r.y(), r.width(), r.height()); };
    m_tree->setGeometry(toPixels(places.tree));
    m_splitter->setGeometry(toPixels(places.splitter));
    m_grid->setGeometry(toPixels(places.grid));
    // Raised so that the grid, placed close against it, neither covers it nor takes its mouse
    // events.
    m_splitter->raise();


    m_operatorIcon->setPixmap(picture(QStringLiteral("bmp/Security_2.ico")));
    m_operator->setText(QStringLiteral("操作员：") + appState().OperatorName);
    layoutStatusRow(inner.height());
}

void frmMain::layoutStatusRow(int innerHeightTwips)
{
    for (const StatusItem &item : statusItems) {
        auto *icon = m_canvas->findChild<QLabel *>(QLatin1String(item.icon));
        icon->setPixmap(picture(QLatin1String(item.file)));
        // Placed from the bottom: icons 250 twips up, labels 220, so on a 6000-twip canvas icons
        // sit at 5750 and labels at 5780.
        icon->setGeometry(pixels(item.iconLeft, innerHeightTwips - 250, 255, 255));
        auto *label = m_canvas->findChild<QLabel *>(QLatin1String(item.label));
        label->setGeometry(pixels(item.labelLeft, innerHeightTwips - 220, item.labelWidth, 240));
    }
}

void frmMain::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // The canvas is tested because the constructor may end before building it; it is told how much
    // height the menu bar and frame add outside it.
    if (m_canvas)
        m_canvas->setOuterExtraHeight(menuBar()->height() + Twips::frameHeight);
}

bool frmMain::eventFilter(QObject *watched, QEvent *event)
{
    // Only a list still being read hands Ctrl+End to the model; on a complete list the grid moves
    // to the end by itself.
    if (watched == m_grid && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->matches(QKeySequence::MoveToEndOfDocument) && !m_model->isComplete()) {
        // Ctrl+End goes to the list's last row at once: its last page is read
        // directly, the rows between come with the rest of the keys.
        m_model->showEnd();
    } else if (watched == m_canvas && event->type() == QEvent::Resize) {
        SizeControls(m_treeWidth); // the splitter stays where it stands
    } else if (watched == m_splitter) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (mouse->button() != Qt::LeftButton)
                break;
            // The bar spans from the tree's top, starts over the splitter at half its width, and
            // stops 20 twips short of its height.
            m_dragBarTop = MainLayout::treeTop;
            m_dragBarLeft = qRound(m_treeWidth);
            m_dragBar->setGeometry(m_splitter->x(), m_splitter->y(), m_splitter->width() / 2,
                                   m_splitter->height() - Twips::px(20));
            m_dragBar->show();
            m_dragBar->raise();
            m_dragging = true;
            // Returning true keeps the splitter's mouse events from going any further.
            return true;
        case QEvent::MouseMove:
            if (m_dragging) {
                // The mouse x is relative to the splitter, so adding the tree width gives the
                // bar's place in canvas twips; MainLayout then bounds it by the window's width.
                const int position = qRound(m_treeWidth) + Twips::fromPx(qRound(mouse->position().x()));
                m_dragBarLeft = MainLayout::dragBarLeft(position, outerWidthTwips());
                m_dragBar->move(Twips::px(m_dragBarLeft), m_dragBar->y());
            }
            return true;
        case QEvent::MouseButtonRelease:
            if (m_dragging) {
                // Only on release does the tree take the new width and the controls move.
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
