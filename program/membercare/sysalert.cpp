/*
 * The reminder window. load() reads ReminderList::due off the window through m_reading and parks
 * the rows in m_rows. m_adding then inserts them in slices through addRows(), and once the slices
 * finish, m_rows is handed off. A click remembers the row's key and kind, and a double-click
 * anywhere on the list opens that record.
 */
#include "sysalert.h"

#include "shared/data/state/appstate.h"
#include "shared/data/values/clock.h"
#include "shared/data/values/conversions.h"
#include "shared/data/state/notifier.h"
#include "shared/ui/layouttable.h"
#include "shared/ui/letgo.h"
#include "shared/ui/listfailures.h"
#include "shared/ui/openers.h"
#include "shared/ui/timeslices.h"
#include "shared/ui/twips.h"

#include <QEvent>
#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>
#include <utility>

namespace {

// This factory serves the Custom entries of the table, so the two commands are plain QPushButtons.
QWidget *pushButton(QWidget *parent)
{
    return new QPushButton(parent);
}

const Layout::Table &controls()
{
    using namespace Layout;
    // Positions and sizes are in twips. Label1 lies inside Picture1's area (240,600 within 0,480
    // and 8415 by 735), hence the raise() below.
    static const Table table = {
        {Label, "Picture1", {}, 0, 480, 8415, 735},
        {Label, "Label1", "系统提醒您", 240, 600, 3000, 400},
        {ListView, "ListView1", {}, 0, 1320, 8415, 3135},
        {Custom, "Command2", "我知道了,本次启动不再提醒", 4080, 4560, 2535, 375, {}, pushButton},
        {Custom, "Command1", "关  闭", 7080, 4560, 1095, 375, {}, pushButton},
    };
    return table;
}

struct Column
{
    const char *header;
    int widthTwips;
};

// The twelve columns are in list order. kindColumn and keyColumn index into this array, so adding
// a column before them means moving them.
const Column columns[] = {{"序号", 500},    {"提醒类型", 1100}, {"会员编号", 1200}, {"会员姓名", 1200},
                          {"电话", 1500},   {"手机", 1500},     {"生日", 1200},     {"余额", 800},
                          {"次数", 800},    {"到期时间", 1300}, {"操作者", 1000},   {"id", 10}};

constexpr int kindColumn = 1;
constexpr int keyColumn = 11;

} // namespace

sysalert::sysalert(QWidget *parent)
    : SkinnedDialog(QStringLiteral("系统提醒"), 8430, 5445, "Image1", "Image2", parent)
{
    Layout::build(this, controls());

    auto *band = findChild<QLabel *>(QStringLiteral("Picture1"));
    band->setAutoFillBackground(true);
    QPalette orange = band->palette();
    orange.setColor(QPalette::Window, QColor(255, 192, 128));
    band->setPalette(orange);
    auto *caption = findChild<QLabel *>(QStringLiteral("Label1"));
    QFont bold(QStringLiteral("MS Sans Serif"));
    bold.setPointSize(12);
    bold.setBold(true);
    caption->setFont(bold);
    QPalette blue = caption->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
    caption->setPalette(blue);
    caption->raise();

    // Ordinary buttons here, not pictures.
    for (const Layout::Control &c : controls()) {
        // Labels also carry names, but findChild finds no button for them, so only the two
        // commands get captions.
        if (auto *button = c.name.isEmpty() ? nullptr : findChild<QPushButton *>(c.name))
            button->setText(c.caption);
    }
    connect(findChild<QPushButton *>(QStringLiteral("Command1")), &QPushButton::clicked, this, &QWidget::close);
    connect(findChild<QPushButton *>(QStringLiteral("Command2")), &QPushButton::clicked, this,
            &sysalert::stopReminders);

    m_list = findChild<QTreeWidget *>(QStringLiteral("ListView1"));
    m_reading = new WindowWork(this);
    m_adding = new TimeSlices(this);
    // m_rows is emptied by std::exchange, and its old contents are passed to letGo once every row
    // is in the list.
    connect(m_adding, &TimeSlices::finished, this, [this] { letGo(std::exchange(m_rows, {})); });
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSortingEnabled(false);
    m_list->setStyleSheet(QStringLiteral("QTreeView::item { border-right: 1px solid #d0d0d0;"
                                         " border-bottom: 1px solid #d0d0d0; }"));
    m_list->viewport()->installEventFilter(this);
    // Only a click stores the row; a double-click uses whatever the last click stored.
    connect(m_list, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *row) { keep(row); });
    load();
}

void sysalert::load()
{
    QStringList headers;
    for (const Column &c : columns)
        headers << QString::fromUtf8(c.header);
    m_list->clear();
    m_list->setColumnCount(headers.size());
    m_list->setHeaderLabels(headers);
    m_list->header()->setStretchLastSection(false);
    // The key column is 10 twips wide, practically hidden: narrower than
    // the style's smallest section.
    m_list->header()->setMinimumSectionSize(Twips::px(10));
    for (int i = 0; i < headers.size(); ++i)
        m_list->setColumnWidth(i, Twips::px(columns[i].widthTwips));

    // These are cleared along with the list, so a double-click before the next click opens
    // nothing.
    m_key.clear();
    m_kind.clear();
    readOrSayAside<QList<ReminderList::Row>>(
        m_reading, this,
        [now = Clock::now(), operatorName = appState().OperatorName](const Db::Connection &db, QString *error)
            -> std::optional<QList<ReminderList::Row>> {
            // due() returns an empty list both when nothing is due and when a read fails, so only
            // the error text tells the two apart.
            QList<ReminderList::Row> rows = ReminderList::due(db, now, operatorName, error);
            if (!error->isEmpty())
                return std::nullopt;
            return rows;
        },
        [this](QList<ReminderList::Row> rows) {
            // Every member of a large shop may be due (a low threshold): the
            // rows go in a few milliseconds' worth at a time.
            m_rows = std::move(rows);
            m_adding->start([this](qsizetype count) { return addRows(count); });
        },
        // Chosen again, it reads again.
        [this] { OpeningReads::failedAside(this); });
}

qsizetype sysalert::addRows(qsizetype count)
{
    // Each slice continues from the number of items already in the list. With 250 rows and a count
    // of 100, three calls add 100, 100 and then 50, and the first column numbers the rows from 1.
    const qsizetype from = m_list->topLevelItemCount();
    const qsizetype to = std::min(m_rows.size(), from + count);
    QList<QTreeWidgetItem *> items;
    items.reserve(to - from);
    for (qsizetype i = from; i < to; ++i) {
        const ReminderList::Row &r = m_rows.at(i);
        items << new QTreeWidgetItem(QStringList{QString::number(i + 1), ReminderList::kindText(r.kind), r.number,
                                                 r.name, r.phone, r.mobile, r.birthday, r.balance, r.count, r.expiry,
                                                 r.owner, QString::number(r.key)});
    }
    m_list->addTopLevelItems(items);
    return to - from;
}

void sysalert::keep(QTreeWidgetItem *row)
{
    if (!row)
        return;
    // This keeps the trimmed text of the hidden id column and of the kind column.
    m_key = row->text(keyColumn).trimmed();
    m_kind = row->text(kindColumn).trimmed();
}

void sysalert::openClicked()
{
    // Nothing happens without a stored key, or when the key does not parse as a 32-bit integer.
    const auto key = Convert::textToInt32(m_key);
    if (m_key.isEmpty() || !key)
        return;
    // The kind is recognised by its display text, so the four kindText() values must differ. Every
    // other kind opens the member detail.
    const bool followUp = m_kind == ReminderList::kindText(ReminderList::ReminderKind::FollowUp);
    // CurrentRecordId is set before the opener runs, so the opened dialog finds the record.
    appState().CurrentRecordId = {followUp ? RecordKind::Interaction : RecordKind::Member, *key};
    Openers::run(followUp ? QStringLiteral("ActionDetal") : QStringLiteral("frmCustDetail"));
}

void sysalert::stopReminders()
{
    // 0 stops the timer; systx sends 1 to start it again.
    notifier().reminderTimerChanged(0);
    close();
}

bool sysalert::eventFilter(QObject *watched, QEvent *event)
{
    // Anywhere on the list, rows or the space below them.
    if (watched == m_list->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        openClicked();
        return true;
    }
    return SkinnedDialog::eventFilter(watched, event);
}

QList<QWidget *> sysalert::saveButtons() const
{
    // An empty list, because this window has no save commands.
    return {};
}
