/*
 * Main caller-ID window. It lists one day's calls, read away from the window through DayCallList,
 * and listens to two sources. The call box poller, driven by m_timer, passes each reading to
 * HandleIncomingNumber, which logs it through IncomingCall and opens the member detail window or a
 * new-number form. The modem line (cTAPILine) calls tapiline_InfoCallerID, which adds a row at
 * once and queues the call in m_unlogged. logModemCalls writes each queue in one transaction and
 * stamps the rows with their IDs. It runs before a day read, a list click and a box call, so rows
 * can be opened and the log keeps arrival order.
 */
#include "kvmain.h"

#include "callboxpanel.h"
#include "callboxpoller.h"
#include "calldates.h"
#include "calldevice.h"
#include "callerlookup.h"
#include "callernumber.h"
#include "calllog.h"
#include "cwaitndispatch.h"
#include "frmcomeing.h"
#include "incomingcall.h"
#include "kvnewno.h"
#include "linestatus.h"
#include "phonearea.h"
#include "picturebox.h"
#include "simulatedcallbox.h"
#include "tapierrors.h"
#include "tapiline.h"

#include "shared/data/state/appstate.h"
#include "shared/data/values/clock.h"
#include "shared/data/values/conversions.h"
#include "shared/data/sessions/database.h"
#include "shared/data/sessions/serverwait.h"
#include "shared/data/sessions/dbtrouble.h"
#include "shared/data/schema/drivesettings.h"
#include "shared/data/state/notifier.h"
#include "shared/data/state/programinfo.h"
#include "shared/data/state/rights.h"
#include "shared/ui/imagebutton.h"
#include "shared/ui/layouttable.h"
#include "shared/ui/listfailures.h"
#include "shared/ui/messages.h"
#include "shared/ui/openers.h"
#include "shared/ui/twips.h"
#include "shared/ui/windowregistry.h"
#include "shared/ui/windowwork.h"

#include <QCloseEvent>
#include <algorithm>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QSettings>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>
#include <utility>

namespace {

const QColor windowColour(255, 224, 192);
const QColor headerColour(255, 192, 128);

QWidget *makeHeader(QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    frame->setAutoFillBackground(true);
    QPalette pal = frame->palette();
    pal.setColor(QPalette::Window, headerColour);
    frame->setPalette(pal);
    return frame;
}

QWidget *makePicture(QWidget *parent)
{
    auto *box = new PictureBox(parent);
    box->setBackColor(headerColour);
    return box;
}

QWidget *makeGrid(QWidget *parent)
{
    return new QTableWidget(parent);
}

// Coordinates are in twips (x, y, width, height), with an optional parent name. Labels given size
// 0 are sized to their text in buildControls.
const Layout::Table &controls()
{
    using namespace Layout;
    static const Table table = {
        {Custom, "Picture2", {}, 120, 120, 5295, 735, {}, makeHeader},
        {Custom, "Picture4", {}, 240, 75, 495, 375, "Picture2", makePicture},
        {Label, "Label1_0", "月", 720, 240, 0, 0, "Picture2"},
        {Custom, "Picture5", {}, 960, 75, 495, 375, "Picture2", makePicture},
        {Label, "Label1_1", "日", 1440, 240, 0, 0, "Picture2"},
        {Label, "Label1_2", "当天来电", 3720, 240, 0, 0, "Picture2"},
        {Custom, "Picture3", {}, 4560, 75, 735, 375, "Picture2", makePicture},
        {Custom, "Picture6", {}, 3240, 720, 1935, 375, "Picture2", makePicture},
        {Custom, "Picture1", {}, 4800, 720, 1080, 495, "Picture2", makePicture},
        {Button, "image12", "今天", 480, 960, 750, 285},
        {Button, "image14", "前一天", 1800, 960, 750, 285},
        {Button, "image16", "后一天", 3120, 960, 750, 285},
        {Button, "Command1", "隐藏", 4320, 960, 750, 285},
        {Label, "Label1_3", "来电记录:", 120, 1440, 0, 0},
        {TextBox, "brDay", {}, 1200, 1320, 1575, 330},
        {Label, "Label1_5", "当天总共来电:", 3000, 1440, 0, 0},
        {FigureBox, "ldian", "00", 4440, 1320, 855, 330},
        {ListView, "ListView3", {}, 120, 1680, 5535, 6135},
        // Below the window's bottom edge, as designed: out of sight.
        {ListBox, "cboMODEM", {}, 1320, 8040, 2445, 315},
        {Label, "Label1_4", "来电线路:", 240, 8085, 0, 0},
        {Custom, "StatusGridV", {}, 360, 8520, 4815, 735, {}, makeGrid},
        {Label, "lblTip", {}, 5880, 8640, 4350, 225},
        // Over the foot of the call list while the modem line does not listen.
        {Label, "lblLine", {}, 120, 7215, 5535, 600},
    };
    return table;
}

struct ListColumn
{
    const char *caption;
    int widthTwips;
};
// Each row of the list holds its call's ID here, in its first cell.
constexpr int callIdRole = Qt::UserRole;

// A row without a stored ID gives 0, because an empty QVariant converts to 0. That covers a modem
// row not yet logged, or one whose write failed. Handlers then hand nothing over.
qint32 callIdOf(const QTreeWidgetItem *item)
{
    return item ? item->data(0, callIdRole).toInt() : 0;
}

// Widths are in twips. The order matches the cells built in showDayCalls. The last column, the
// recording, is dropped from the captions and the cells without the a_conn right.
const ListColumn listColumns[] = {{"序号", 400},     {"来电号码", 1200}, {"来电时间", 1500}, {"相关客户", 1500},
                                  {"联系人", 800},   {"来电内容", 1500}, {"经手人", 700},    {"录音文件", 1000}};
constexpr int recordingColumn = 7;

// The banner's big line holds the number; the line under "来电时间：" the
// time of the call and who it is (the member, or where the number is from).
const char *const statusHeaders[] = {"Chno", "Type", "Status", "cid time", "caller id", "   DTMF   "};
// Row 0 of the status grid holds these headers; channel n is shown in row n + 1.
const int statusWidths[] = {800, 960, 1600, 1600, 1600, 1600};

} // namespace

KvMain::KvMain(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::Tool)
{
    setWindowTitle(QStringLiteral("客户管理系统"));
    // Controls must exist before load, because load finds them by name. Call detection starts only
    // after the list and the grid are set up.
    buildControls();
    load();
    startDetection();
    startModem();
}

KvMain::~KvMain()
{
    // Pending modem calls are still written, without message boxes.
    logModemCalls(false);
    if (m_box)
        m_box->close();
}

void KvMain::buildControls()
{
    Layout::build(this, controls());
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, windowColour);
    setPalette(pal);
    // The position and size are fixed in twips; the window cannot be resized.
    move(Twips::px(900), Twips::px(1110));
    setFixedSize(Twips::px(6075), Twips::px(8040));

    // Places inside the header are inside its border, as in any picture box.
    auto *header = findChild<QFrame *>(QStringLiteral("Picture2"));
    const int border = header->frameWidth();
    for (QWidget *child : header->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        child->move(child->pos() + QPoint(border, border));

    QFont labelFont(QStringLiteral("宋体"));
    labelFont.setPointSizeF(10.5);
    for (int i = 0; i <= 5; ++i) {
        auto *label = findChild<QLabel *>(Layout::arrayName(QStringLiteral("Label1"), i));
        label->setFont(labelFont);
        label->adjustSize();
    }

    QFont boxFont;
    // Where Times New Roman is missing, a serif as narrow keeps the day inside its box.
    boxFont.setFamilies({QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"),
                         QStringLiteral("DejaVu Serif Condensed")});
    boxFont.setPointSizeF(14.25);
    boxFont.setBold(true);
    for (const char *name : {"brDay", "ldian"}) {
        auto *box = findChild<QLineEdit *>(QLatin1String(name));
        box->setReadOnly(true);
        box->setAlignment(Qt::AlignCenter);
        box->setFont(boxFont);
        QPalette boxPal = box->palette();
        boxPal.setColor(QPalette::Base, windowColour);
        boxPal.setColor(QPalette::Text, QColor(128, 128, 128));
        box->setPalette(boxPal);
    }
    m_dayBox = findChild<QLineEdit *>(QStringLiteral("brDay"));
    m_countBox = findChild<QLineEdit *>(QStringLiteral("ldian"));

    auto *modem = findChild<QComboBox *>(QStringLiteral("cboMODEM"));
    QFont modemFont(QStringLiteral("MS Sans Serif"));
    modemFont.setPointSizeF(8.25);
    modemFont.setBold(true);
    modem->setFont(modemFont);
    QPalette modemPal = modem->palette();
    modemPal.setColor(QPalette::Base, Qt::white);
    modemPal.setColor(QPalette::Text, QColor(255, 128, 0));
    modem->setPalette(modemPal);
    // Chosen by the start; free again only after the line closed during a wait.
    modem->setEnabled(false);

    auto *tip = findChild<QLabel *>(QStringLiteral("lblTip"));
    QPalette tipPal = tip->palette();
    tipPal.setColor(QPalette::WindowText, QColor(255, 128, 0));
    tip->setPalette(tipPal);
    tip->hide();
    tip->installEventFilter(this);

    m_lineNote = findChild<QLabel *>(QStringLiteral("lblLine"));
    m_lineNote->setWordWrap(true);
    m_lineNote->setAutoFillBackground(true);
    m_lineNote->setFrameStyle(QFrame::Box | QFrame::Plain);
    QPalette notePal = m_lineNote->palette();
    notePal.setColor(QPalette::Window, QColor(255, 255, 192));
    notePal.setColor(QPalette::WindowText, QColor(192, 0, 0));
    m_lineNote->setPalette(notePal);
    m_lineNote->hide();
    m_lineNoteFoot = m_lineNote->geometry();

    m_list = findChild<QTreeWidget *>(QStringLiteral("ListView3"));
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Grid lines; a sheet for the items must say how a chosen row looks too.
    m_list->setStyleSheet(QStringLiteral(
        "QTreeView::item { border-right: 1px solid #d8d8d8; border-bottom: 1px solid #d8d8d8; }"
        "QTreeView::item:selected { background: #3875d7; color: white; }"));
    m_list->header()->setSectionsClickable(true);
    m_list->header()->setStretchLastSection(false);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);

    m_statusGrid = findChild<QTableWidget *>(QStringLiteral("StatusGridV"));
    m_statusGrid->horizontalHeader()->hide();
    m_statusGrid->verticalHeader()->hide();
    m_statusGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);

    m_timer = new QTimer(this);
    m_dayReading = new WindowWork(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    // The poller is polled every 50 ms, but only once startDetection found channels and started
    // the timer.
    m_timer->setInterval(50);

    auto button = [this](const char *name) { return findChild<ImageButton *>(QLatin1String(name)); };
    connect(button("image12"), &ImageButton::clicked, this, &KvMain::showToday);
    connect(button("image14"), &ImageButton::clicked, this, &KvMain::showPreviousDay);
    connect(button("image16"), &ImageButton::clicked, this, &KvMain::showNextDay);
    connect(button("Command1"), &ImageButton::clicked, this, &QWidget::hide);
    connect(m_list->header(), &QHeaderView::sectionClicked, this, &KvMain::sortByColumn);
    // A call is handed over by its ID: calls of the same second stay apart.
    connect(m_list, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        // Writes pending modem calls first, so a row the line just added has its ID before it is
        // handed over.
        logModemCalls();
        if (const qint32 id = callIdOf(item))
            appState().Openitem = id;
    });
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        logModemCalls();
        if (const qint32 id = callIdOf(item))
            appState().Openitem = id;
        WindowRegistry::open<frmComeing>();
    });
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        // The simulation menu is offered only when the configured box is the simulated one.
        if (!dynamic_cast<SimulatedCallBox *>(m_box.get()))
            return;
        QMenu menu(this);
        menu.addAction(QStringLiteral("模拟来电…"), this, &KvMain::openCallBoxPanel);
        menu.exec(m_list->viewport()->mapToGlobal(at));
    });
}

void KvMain::load()
{
    const QDate today = Clock::today();
    m_year.NewLCD(findChild<PictureBox *>(QStringLiteral("Picture1")));
    m_count.NewLCD(findChild<PictureBox *>(QStringLiteral("Picture3")));
    m_month.NewLCD(findChild<PictureBox *>(QStringLiteral("Picture4")));
    m_day.NewLCD(findChild<PictureBox *>(QStringLiteral("Picture5")));
    m_clock.NewLCD(findChild<PictureBox *>(QStringLiteral("Picture6")));
    m_month.setCaption(today.toString(QStringLiteral("MM")));
    m_day.setCaption(today.toString(QStringLiteral("dd")));
    m_year.setCaption(today.toString(QStringLiteral("yyyy")));

    const bool recordings = Rights::has(QStringLiteral("a_conn"));
    QStringList captions;
    for (const ListColumn &c : listColumns)
        captions << QString::fromUtf8(c.caption);
    // Drops the recording caption. The width loop below runs over the captions, so the dropped
    // column's width is never used.
    if (!recordings)
        captions.removeLast();
    m_list->setHeaderLabels(captions);
    for (int i = 0; i < captions.size(); ++i)
        m_list->header()->resizeSection(i, Twips::px(listColumns[i].widthTwips));

    m_dayBox->setText(Convert::shortDate(today));

    m_statusGrid->setColumnCount(6);
    m_statusGrid->setRowCount(1);
    for (int c = 0; c < 6; ++c) {
        m_statusGrid->setItem(0, c, new QTableWidgetItem(QLatin1String(statusHeaders[c])));
        m_statusGrid->setColumnWidth(c, Twips::px(statusWidths[c]));
    }
    // The poller's timer stays off here; startDetection starts it only after channels were found.
    m_timer->stop();
}

void KvMain::startDetection()
{
    QString stored;
    const CallDevice::Kind kind = CallDevice::configured(&stored);
    m_box = CallDevice::create(kind);
    if (!m_box) {
        // A null box means either that no box is configured or that the stored setting is unknown;
        // the status text says which.
        m_detectionStatus = kind == CallDevice::Kind::Unknown ? QStringLiteral("未知的来电盒设置：") + stored
                                                              : QStringLiteral("没有使用来电盒");
        return;
    }
    m_poller = new CallBoxPoller(m_box.get(), this);
    // Reads m_recordFlag when polled, so the flag from the latest HandleIncomingNumber decides
    // whether calls are recorded.
    m_poller->recordCalls = [this] { return DriveInfo::isOn(m_recordFlag); };
    connect(m_poller, &CallBoxPoller::callerIdRead, this, &KvMain::HandleIncomingNumber);
    connect(m_poller, &CallBoxPoller::statusChanged, this,
            [this](int channel, const QString &status) { setStatusCell(channel, CallBoxPoller::StatusColumn, status); });
    connect(m_poller, &CallBoxPoller::keyPressed, this, [this](int channel, QChar key) {
        setStatusCell(channel, CallBoxPoller::DtmfColumn, statusCell(channel, CallBoxPoller::DtmfColumn) + key);
    });
    connect(m_poller, &CallBoxPoller::callEnded, this, [this](int channel) {
        for (int c = CallBoxPoller::CidTimeColumn; c <= CallBoxPoller::DtmfColumn; ++c)
            setStatusCell(channel, c, QString());
    });
    connect(m_poller, &CallBoxPoller::failed, this, &KvMain::stopDetection);
    connect(m_timer, &QTimer::timeout, m_poller, &CallBoxPoller::poll);

    QString error;
    const QList<int> channels = m_poller->start(&error);
    if (channels.isEmpty()) {
        stopDetection(error);
        return;
    }
    // One header row plus rows 1 through the highest channel plus one. Example: channels {0, 2}
    // give 1 + 2 + 1 = 4 rows: the header and channels 0, 1 and 2.
    m_statusGrid->setRowCount(1 + *std::max_element(channels.cbegin(), channels.cend()) + 1);
    for (int channel : channels)
        setStatusCell(channel, CallBoxPoller::ChannelColumn, QString::number(channel));
    m_detectionStatus.clear();
    m_timer->start();
}

void KvMain::startModem()
{
    const QString device = CallDevice::configuredModem();
    // No modem configured: no line object is made, and lineNote stays empty.
    if (device.isEmpty())
        return;
    m_tapiline = new cTAPILine(this);
    m_tapiline->setConfiguredDevice(device);
    m_tapiline->setRingSilence(CallDevice::ringSilence());
    connect(m_tapiline, &cTAPILine::InfoCallerID, this, &KvMain::tapiline_InfoCallerID);
    connect(m_tapiline, &cTAPILine::LineClose, this, &KvMain::tapiline_LineClose);
    connect(m_tapiline, &cTAPILine::ListeningChanged, this, &KvMain::showLineState);
    // If the line object cannot be created, the note shows the no-device state and nothing is
    // opened.
    if (!m_tapiline->Create()) {
        showLineState(LineErr::NoDevice);
        return;
    }

    // The configured device is the first line.
    auto *modem = findChild<QComboBox *>(QStringLiteral("cboMODEM"));
    for (qint32 line = 0; line < m_tapiline->numLines(); ++line) {
        m_tapiline->setCurrentLineID(line);
        modem->addItem(m_tapiline->LineName().isEmpty() ? QStringLiteral("线路 %1").arg(line) : m_tapiline->LineName());
    }
    m_tapiline->setCurrentLineID(0);
    modem->setCurrentIndex(0);
    m_tapiline->LastError();
    // The modem is set up as it answers: the window goes on meanwhile, and
    // the note says how the set-up goes. A modem that is not there is waited
    // for, the note saying so; a device that will not open needs the operator.
    if (!m_tapiline->OpenLine(cTAPILine::CallPrivilegeOwner,
                              cTAPILine::MediaModeInteractiveVoice | cTAPILine::MediaModeDataModem)) {
        const quint32 failure = m_tapiline->LastError();
        if (failure != LineErr::NoDevice)
            sayLineTrouble(failure);
    }
    showLineState(m_tapiline->ListenFailure());
}

void KvMain::showLineState(quint32 failure)
{
    m_lineNote->setText(LineStatus::notListening(failure, CallDevice::configuredModem()));
    // A long device name makes the note taller: it grows up over the list,
    // never cut.
    QRect place = m_lineNoteFoot;
    // The bottom edge stays where it was designed and only the top moves up. Example: with a
    // design height of 40 px and 60 px needed for the text, the top is set to bottom + 1 − 60.
    place.setTop(place.bottom() + 1 - qMax(place.height(), m_lineNote->heightForWidth(place.width())));
    m_lineNote->setGeometry(place);
    m_lineNote->setVisible(failure != 0);
    // std::exchange makes a refusal of the operation raise a message box once in the window's
    // lifetime; after that, only the note shows it.
    if (failure == LineErr::OperationUnavail && !std::exchange(m_refusalSaid, true))
        sayLineTrouble(failure);
}

void KvMain::sayLineTrouble(quint32 failure)
{
    // The main window goes on meanwhile: the box holds none.
    Messages::criticalAside(nullptr, LineStatus::openFailed(failure, CallDevice::configuredModem()),
                            QStringLiteral("来电管理"));
}

QString KvMain::lineNote() const
{
    // A hidden note (the line is listening) reads as empty.
    return m_lineNote->isHidden() ? QString() : m_lineNote->text();
}

cTAPILine *KvMain::tapiline() const
{
    return m_tapiline;
}

void KvMain::stopDetection(const QString &reason)
{
    // Stopping the timer ends polling; the reason stays in m_detectionStatus.
    m_timer->stop();
    m_detectionStatus = reason;
    Messages::critical(nullptr, QStringLiteral("来电盒停止工作，来电将不再被检测。\n") + reason, QStringLiteral("来电管理"));
}

void KvMain::setStatusCell(int channel, int column, const QString &text)
{
    const int row = channel + 1;
    // Channels beyond the rows sized by startDetection are ignored.
    if (row >= m_statusGrid->rowCount())
        return;
    auto *item = m_statusGrid->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        m_statusGrid->setItem(row, column, item);
    }
    item->setText(text);
}

QString KvMain::statusCell(int channel, int column) const
{
    const auto *item = m_statusGrid->item(channel + 1, column);
    return item ? item->text() : QString();
}

void KvMain::FillDayCallList(const QString &day)
{
    logModemCalls();
    // The list and both count displays are cleared before the read, so nothing of the previous day
    // shows while it runs.
    m_list->clear();
    // Never the count of another day meanwhile (the box is a number's
    // width), nor when the day cannot be read (its message says why).
    m_count.setCaption(QString());
    m_countBox->clear();
    // The read-again flag and any earlier read are reset, so only this day's read can fill the
    // list.
    m_readAgain = false;
    m_dayReading->stop();
    const auto date = CallDates::readDay(day);
    // Day text that cannot be read shows an empty list with a count of 0.
    if (!date)
        return showDayCalls({});
    // Away from the window: each call's member is looked up among them all.
    readOrSayAside<QList<DayCallList::Row>>(
        m_dayReading, this,
        [date = *date](const Db::Connection &db, QString *error) { return DayCallList::read(db, date, error); },
        [this, day](QList<DayCallList::Row> rows) {
            // Callers the line listed meanwhile are in the log by now, and
            // read with the day once more.
            logModemCalls();
            // Set by tapiline_InfoCallerID while this read ran; the same day text is read once
            // more instead of showing rows that may lack that caller.
            if (std::exchange(m_readAgain, false))
                return FillDayCallList(day);
            showDayCalls(rows);
        });
}

void KvMain::showDayCalls(const QList<DayCallList::Row> &rows)
{
    m_list->clear();
    const bool recordings = Rights::has(QStringLiteral("a_conn"));
    QList<QTreeWidgetItem *> items;
    for (const DayCallList::Row &row : rows) {
        const CallLog::Call &call = row.call;
        // The serial number comes from the log order, newest first, and stays with its row when
        // the list is sorted.
        QStringList cells = {CallDates::ordinal(int(items.size()) + 1),
                             call.callerId,
                             call.time.isValid() ? CallDates::listTime(call.time) : QString(),
                             row.member,
                             call.userNo,
                             call.note,
                             call.cidName};
        if (recordings)
            cells << call.wavFile;
        auto *item = new QTreeWidgetItem(cells);
        // The call ID travels in the first cell, so clicks hand it over whatever the sort order.
        item->setData(0, callIdRole, qint32(call.id));
        items.append(item);
    }
    m_list->addTopLevelItems(items);
    fitCallColumns();
    // A previous sort choice is applied again to freshly read rows; otherwise the rows keep log
    // order.
    if (m_sortColumn >= 0)
        m_list->sortItems(m_sortColumn, m_descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    const QString count = QString::number(items.size());
    m_count.setCaption(count);
    m_countBox->setText(count);
}

// The number and the time of a call are read whole, whatever the font makes
// of the designed widths.
void KvMain::fitCallColumns()
{
    // Columns 1 and 2 are the number and the time. Each is widened to its content but never
    // narrower than its designed width.
    for (const int column : {1, 2}) {
        m_list->resizeColumnToContents(column);
        m_list->setColumnWidth(column, qMax(m_list->columnWidth(column), Twips::px(listColumns[column].widthTwips)));
    }
}

void KvMain::sortByColumn(int column)
{
    // One order for all columns, turned over at every click.
    m_sortColumn = column;
    // The order flips on every click, even when the click is on a different column from the last
    // one.
    m_descending = !m_descending;
    m_list->sortItems(column, m_descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    m_list->header()->setSortIndicatorShown(true);
    m_list->header()->setSortIndicator(column, m_descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void KvMain::showToday()
{
    m_dayBox->setText(CallDates::FormatShortDate(Clock::today(), true));
    FillDayCallList(m_dayBox->text());
}

void KvMain::showPreviousDay()
{
    showDayOffset(-1);
}

void KvMain::showNextDay()
{
    showDayOffset(1);
}

void KvMain::showDayOffset(int days)
{
    // If the day box text cannot be read, it is left as it is, and FillDayCallList then shows an
    // empty list.
    if (const auto day = CallDates::readDay(m_dayBox->text()))
        m_dayBox->setText(CallDates::FormatShortDate(day->addDays(days), true));
    FillDayCallList(m_dayBox->text());
}

void KvMain::HandleIncomingNumber(const QString &text)
{
    // While a statement waits for the server, the same text is handled again once the waits end.
    if (Db::ServerWait::waiting())
        return Db::ServerWait::afterWaits(this, [this, text] { HandleIncomingNumber(text); });
    // The log keeps the order the calls came in.
    logModemCalls();
    AppState &state = appState();
    const QDateTime now = Clock::now();
    QString openError;
    Db::Connection db = Db::inUse(&openError);
    const IncomingCall::Outcome call = IncomingCall::handle(db, text, state.OperatorName, now);
    // TelNo and PhoneID take the cleaned number even when it is too short and nothing else
    // happens.
    state.TelNo = call.telNo;
    state.PhoneID = call.telNo;
    // Kept for the poller's recordCalls check.
    m_recordFlag = call.recordFlag;
    if (!call.handled)
        return;

    const QString number = state.PhoneID;
    const QString time = CallDates::bannerTime(now.time());
    if (!call.readError.isEmpty()) {
        // Whose number it is is not known: never offered as a new number,
        // which would make a member of the caller twice.
        const auto area = PhoneArea::lookUp(number, PhoneArea::Wording::Banner, PhoneArea::shippedDatabase());
        notifier().incomingCall(number, time, area ? area->text : QString());
    } else if (call.member) {
        // The caller labels swap, to the total line shown and the day line hidden.
        findChild<QLabel *>(QStringLiteral("Label1_5"))->show();
        findChild<QLabel *>(QStringLiteral("Label1_2"))->hide();
        notifier().incomingCall(number, time, call.member->name);
        // Set before the opener runs, so the detail window finds the member.
        state.CurrentRecordId = {RecordKind::Member, qint32(call.member->id)};
        // A window of its own for every call.
        Openers::run(QStringLiteral("frmCustDetail:call"));
    } else {
        KvNewNo *form = openNewNumberForm();
        const auto area = PhoneArea::lookUp(number, PhoneArea::Wording::Banner, PhoneArea::shippedDatabase());
        // For a new number, PhoneID becomes the area lookup's number when one was found. The
        // banner still shows the number as cleaned.
        if (area)
            state.PhoneID = area->number;
        form->setPhoneId(state.PhoneID);
        notifier().incomingCall(number, time, area ? area->text : QString());
    }
    // Runs in all three branches. A read or open failure wins over a failed log write, so at most
    // one box is shown per call.
    sayCallTrouble(Db::readFailureToShow(db, call.readError, openError), call.logged);
    m_dayBox->setText(CallDates::FormatShortDate(now.date(), true));
}

void KvMain::sayCallTrouble(const QString &readError, const Result &logged)
{
    // Once a call: a database that cannot be read cannot log it either.
    if (!readError.isEmpty())
        Messages::critical(this, readError, windowTitle());
    else if (!logged)
        Messages::saveFailed(this, logged.error, windowTitle());
}

void KvMain::tapiline_InfoCallerID(const QString &cid)
{
    // A caller that comes while a statement waits for the server is taken
    // once it is answered, in the order callers came.
    if (Db::ServerWait::waiting())
        return Db::ServerWait::afterWaits(this, [this, cid] { tapiline_InfoCallerID(cid); });
    const QDateTime now = Clock::now();
    QString openError;
    Db::Connection db = Db::inUse(&openError);
    QString readError;
    // The lookup uses the trimmed text, while the list cell shows the text as received.
    const auto member = CallerLookup::memberFor(db, cid.trimmed(), &readError);
    auto *item = new QTreeWidgetItem(m_list);
    // The item is already in the list, so the count includes it; the first row of an empty list
    // gets 1.
    item->setText(0, CallDates::ordinal(m_list->topLevelItemCount()));
    item->setText(1, cid);
    item->setText(2, CallDates::listTime(now));
    item->setText(3, readError.isEmpty() ? CallerLookup::shownMember(member, cid) : Reason::readFailed());
    // Only the first caller of a burst schedules a write, for the next turn of the event loop.
    // Callers arriving before it runs join the same transaction.
    if (m_unlogged.calls.isEmpty())
        QTimer::singleShot(0, this, [this] { logModemCalls(); });
    // A day read now may miss this caller: it is read again.
    m_readAgain = m_readAgain || m_dayReading->isRunning();
    m_unlogged.rows.append(item);
    m_unlogged.calls.append({now, cid});
    // Only the first read trouble of a burst is kept and shown by the write.
    if (m_unloggedReadTrouble.isEmpty())
        m_unloggedReadTrouble = Db::readFailureToShow(db, readError, openError);

    // Words saying why no number came are no number to show or to take.
    const QString number = CallerNumber::isNumber(cid) ? cid : QString();
    // Picture1's display shows the caller's number, or nothing for words without digits.
    m_year.setCaption(number);
    m_ldtime = CallDates::generalDateTime(now);
    appState().PhoneID = number;
    const QString count = QString::number(m_list->topLevelItemCount());
    m_count.setCaption(count);
    m_countBox->setText(count);
}

// One write for a burst of callers: the window never waits for one write a caller.
void KvMain::logModemCalls(bool say)
{
    if (m_unlogged.calls.isEmpty())
        return;
    // The queue is emptied before the write, so a caller arriving during it starts a new queue
    // rather than joining this one.
    const Unlogged unlogged = std::exchange(m_unlogged, {});
    const QString readTrouble = std::exchange(m_unloggedReadTrouble, {});
    QList<qint64> ids;
    const Result logged = CallLog::AddCallRecords(Db::inUse(), unlogged.calls, &ids);
    // After a failed write, `ids` is empty and value(i) gives 0, so those rows keep ID 0 and
    // cannot be opened.
    for (qsizetype i = 0; i < unlogged.rows.size(); ++i)
        unlogged.rows.at(i)->setData(0, callIdRole, qint32(ids.value(i)));
    fitCallColumns();
    if (say)
        sayCallTrouble(readTrouble, logged);
}

void KvMain::tapiline_LineClose()
{
    CWaitNDispatch &wait = CWaitNDispatch::defaultInstance();
    // A closed line matters only while the shared wait runs. That wait is cancelled, which still
    // emits its OnTimer, and line selection is allowed again.
    if (!wait.IsWaiting())
        return;
    wait.Cancel();
    findChild<QComboBox *>(QStringLiteral("cboMODEM"))->setEnabled(true);
    Messages::notice(nullptr, QStringLiteral("未接来电!"), QStringLiteral("温馨提示"));
}

KvNewNo *KvMain::openNewNumberForm()
{
    auto *form = new KvNewNo();
    form->setAttribute(Qt::WA_DeleteOnClose);
    // The QPointer list drops forms already deleted on close, so closeEvent reaches only forms
    // that are still open.
    m_newNumberForms.removeAll(nullptr);
    m_newNumberForms.append(form);
    form->show();
    return form;
}

void KvMain::ShowClockTime()
{
    m_clock.setCaption(Clock::now().toString(QStringLiteral("HH:mm:ss")));
}

void KvMain::openCallBoxPanel()
{
    WindowRegistry::open<CallBoxPanel>();
}

void KvMain::closeEvent(QCloseEvent *event)
{
    // Closed by the window manager, the window goes out of sight as its own
    // button takes it: calls are still listened for and logged.
    if (event->spontaneous()) {
        // The close is refused and the window only hides; the box, the line and the timer keep
        // running.
        event->ignore();
        hide();
        return;
    }
    // The pop-ups of calls go with the window that opened them.
    for (const QPointer<KvNewNo> &form : std::as_const(m_newNumberForms)) {
        if (form)
            form->close();
    }
    WindowRegistry::close<CallBoxPanel>();
    // The geometry is saved in twips, and only when the window is not minimized.
    if (!isMinimized()) {
        QSettings settings(ProgramInfo::title(), ProgramInfo::title());
        settings.beginGroup(QStringLiteral("Settings"));
        settings.setValue(QStringLiteral("MainLeft"), QString::number(x() * Twips::perPixel));
        settings.setValue(QStringLiteral("MainTop"), QString::number(y() * Twips::perPixel));
        settings.setValue(QStringLiteral("MainWidth"), QString::number(width() * Twips::perPixel));
        settings.setValue(QStringLiteral("MainHeight"), QString::number(height() * Twips::perPixel));
    }
    m_timer->stop();
    if (m_box)
        m_box->close();
    if (m_tapiline)
        m_tapiline->CloseLine();
    // Runs after the line is closed, so no new caller can join after this last write.
    logModemCalls();
    event->accept();
}

void KvMain::mousePressEvent(QMouseEvent *event)
{
    // The window has no caption: any button on its background drags it.
    if (QWindow *handle = windowHandle())
        handle->startSystemMove();
    event->accept();
}

bool KvMain::eventFilter(QObject *watched, QEvent *event)
{
    // A press on lblTip drags the window too and is consumed, so the label sees nothing.
    if (event->type() == QEvent::MouseButtonPress && watched->objectName() == QLatin1String("lblTip")) {
        if (QWindow *handle = windowHandle())
            handle->startSystemMove();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void KvMain::changeEvent(QEvent *event)
{
    // Leaving the maximized state restores the window's own title.
    if (event->type() == QEvent::WindowStateChange && !isMaximized())
        setWindowTitle(QStringLiteral("客户管理系统"));
    QWidget::changeEvent(event);
}
