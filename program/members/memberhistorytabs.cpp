#include "memberhistorytabs.h"

#include "memberhistory.h"

#include "shared/data/state/appstate.h"
#include "shared/data/schema/schema.h"
#include "shared/ui/formrecord.h"
#include "shared/ui/letgo.h"
#include "shared/ui/listfailures.h"
#include "shared/ui/openers.h"
#include "shared/ui/timeslices.h"
#include "shared/ui/twips.h"
#include "shared/ui/windowwork.h"

#include <QEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTreeWidget>

#include <algorithm>
#include <utility>

namespace {

using MemberHistory::Tab;

constexpr int sortRole = Qt::UserRole;

// The detail dialog a row of a list opens, and the kind of record it names.
struct RowOpener
{
    const char *opener = nullptr;
    RecordKind kind = RecordKind::None;
};

RowOpener rowOpener(Tab tab)
{
    switch (tab) {
    case Tab::Sales: return {"SalesDetail", RecordKind::Sale};
    case Tab::Interactions: return {"ActionDetal", RecordKind::Interaction};
    case Tab::Feedback: return {"ServiceDetal", RecordKind::Feedback};
    case Tab::Calls: return {"frmComeing", RecordKind::Call};
    case Tab::Lines:
    case Tab::Recharges: break;
    }
    return {};
}

bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double: return true;
    default: return false;
    }
}

// Sorts by the stored values: numbers by their size, dates (stored as ISO
// text) by time, texts as texts; an empty cell before any value.
class HistoryItem : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;

    bool operator<(const QTreeWidgetItem &other) const override
    {
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        const QVariant a = data(column, sortRole);
        const QVariant b = other.data(column, sortRole);
        if (a.isNull() || b.isNull())
            return a.isNull() && !b.isNull();
        if (isNumber(a) && isNumber(b))
            return a.toDouble() < b.toDouble();
        return QString::localeAwareCompare(a.toString(), b.toString()) < 0;
    }
};

QTreeWidget *makeList(int number, QWidget *parent)
{
    auto *list = new QTreeWidget(parent);
    list->setObjectName(QStringLiteral("ListView%1").arg(number));
    list->setRootIsDecorated(false);
    list->setAllColumnsShowFocus(true);
    list->setUniformRowHeights(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSortingEnabled(false); // the header click sorts, as below
    list->header()->setSectionsClickable(true);
    list->header()->setMinimumSectionSize(0);
    list->header()->setStretchLastSection(false);
    // Grid lines between the cells.
    list->setStyleSheet(QStringLiteral("QTreeView::item { border-right: 1px solid #d8dde4; border-bottom: 1px solid #d8dde4; }"));
    return list;
}

} // namespace

MemberHistoryTabs::MemberHistoryTabs(QWidget *parent)
    : QTabWidget(parent)
{
    setObjectName(QStringLiteral("SSTab1"));
    m_reading = new WindowWork(this);
    m_adding = new TimeSlices(this);
    connect(m_adding, &TimeSlices::finished, this, &MemberHistoryTabs::rowsIn);
    const QList<MemberHistory::TabDef> &tabs = MemberHistory::tabs();
    for (int i = 0; i < tabs.size(); ++i) {
        QTreeWidget *list = makeList(i + 1, this);
        addTab(list, tabs.at(i).caption);
        m_lists << list;
        m_sort << SortState{};
        list->viewport()->installEventFilter(this);
        connect(list->header(), &QHeaderView::sectionClicked, this, [this, i](int column) { sortByHeader(i, column); });
        connect(list, &QTreeWidget::itemDoubleClicked, this, [this, i](QTreeWidgetItem *item) { openRow(i, item); });
    }
    // Choosing a tab reads its list again, also when it is the tab shown.
    connect(this, &QTabWidget::currentChanged, this, &MemberHistoryTabs::fill);
    connect(tabBar(), &QTabBar::tabBarClicked, this, [this](int index) {
        if (index == currentIndex())
            fill(index);
    });
}

void MemberHistoryTabs::setMember(qint64 memberId)
{
    m_memberId = memberId;
    fillCurrent();
}

void MemberHistoryTabs::fillCurrent()
{
    fill(currentIndex());
}

QTreeWidget *MemberHistoryTabs::list(int tab) const
{
    return m_lists.value(tab);
}

void MemberHistoryTabs::fill(int tab)
{
    QTreeWidget *list = m_lists.value(tab);
    if (!list || m_memberId == 0)
        return;
    const MemberHistory::TabDef &def = MemberHistory::tabs().at(tab);

    QStringList captions;
    for (const MemberHistory::Column &c : def.columns)
        captions << c.caption;
    list->clear();
    list->setColumnCount(int(captions.size()));
    list->setHeaderLabels(captions);
    for (int c = 0; c < def.columns.size(); ++c) {
        const int width = def.columns.at(c).widthTwips;
        list->setColumnHidden(c, width == 0);
        if (width > 0)
            list->setColumnWidth(c, Twips::px(width));
    }

    // Away from the window: a member's history grows with his visits. A list
    // that cannot be read stays empty under its headers, and says why.
    m_reading->stop();
    // Never part of a list: one whose rows were still going in goes empty.
    if (m_adding->isRunning())
        m_lists.at(m_rowsTab)->clear();
    m_adding->stop();
    letGo(std::exchange(m_rows, {}));
    readOrSayAside<QList<QVariantList>>(
        m_reading, window(),
        [which = def.tab, member = m_memberId](const Db::Connection &db, QString *error) {
            return MemberHistory::rows(db, which, member, error);
        },
        [this, tab](QList<QVariantList> rows) { showRows(tab, std::move(rows)); });
}

void MemberHistoryTabs::showRows(int tab, QList<QVariantList> rows)
{
    // A member of many visits: the rows go in a few milliseconds' worth at a
    // time, the window answering between.
    m_rows = std::move(rows);
    m_rowsTab = tab;
    m_adding->start([this](qsizetype count) { return addRows(count); });
}

qsizetype MemberHistoryTabs::addRows(qsizetype count)
{
    QTreeWidget *list = m_lists.value(m_rowsTab);
    const MemberHistory::TabDef &def = MemberHistory::tabs().at(m_rowsTab);
    const TableDef *table = Schema::mainTable(def.table);
    const qsizetype from = list->topLevelItemCount();
    const qsizetype to = std::min(m_rows.size(), from + count);
    QList<QTreeWidgetItem *> items;
    items.reserve(to - from);
    for (qsizetype r = from; r < to; ++r) {
        const QVariantList &values = m_rows.at(r);
        auto *item = new HistoryItem;
        const int number = int(r) + 1;
        item->setText(0, QString::number(number));
        item->setData(0, sortRole, number);
        for (int i = 0; i < values.size(); ++i) {
            const ColumnDef *column = table ? table->column(def.columns.at(i + 1).field) : nullptr;
            const QVariant &stored = values.at(i);
            item->setText(i + 1, column ? FormRecord::shownText(*column, stored) : stored.toString());
            item->setData(i + 1, sortRole, stored);
        }
        items << item;
    }
    list->addTopLevelItems(items);
    return to - from;
}

void MemberHistoryTabs::rowsIn()
{
    letGo(std::exchange(m_rows, {}));
    // Rows sorted by a header click meanwhile are sorted with the others now.
    const SortState &sort = m_sort.at(m_rowsTab);
    if (sort.on)
        m_lists.at(m_rowsTab)->sortItems(sort.column, sort.order);
}

void MemberHistoryTabs::sortByHeader(int tab, int column)
{
    // One order per list, turned round by every header click: the first click
    // sorts descending.
    SortState &sort = m_sort[tab];
    sort.on = true;
    sort.column = column;
    sort.order = sort.order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    QTreeWidget *list = m_lists.at(tab);
    list->header()->setSortIndicatorShown(true);
    list->sortItems(column, sort.order);
}

void MemberHistoryTabs::openRow(int tab, QTreeWidgetItem *item)
{
    const MemberHistory::TabDef &def = MemberHistory::tabs().at(tab);
    const RowOpener target = rowOpener(def.tab);
    if (!item || !target.opener)
        return;
    // The key of the row double-clicked, never one left from another list.
    const qint32 id = item->data(int(def.columns.size()) - 1, sortRole).toInt();
    if (id == 0)
        return;
    if (def.tab == Tab::Calls)
        appState().Openitem = 0;
    appState().CurrentRecordId = {target.kind, id};
    Openers::run(QLatin1String(target.opener));
}

bool MemberHistoryTabs::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        const auto *press = static_cast<QMouseEvent *>(event);
        if (press->button() == Qt::RightButton) {
            emit menuRequested(press->globalPosition().toPoint());
            return true;
        }
    }
    return QTabWidget::eventFilter(watched, event);
}
