#include "reportlistview.h"

#include "shared/ui/twips.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// Cells compare as texts.
class TextItem : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;

    bool operator<(const QTreeWidgetItem &other) const override
    {
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        return text(column).compare(other.text(column), Qt::CaseInsensitive) < 0;
    }
};

// Grid lines under and right of every cell.
class GridDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        painter->save();
        painter->setPen(QColor(0xd0, 0xd0, 0xd0));
        const QRect r = option.rect;
        painter->drawLine(r.bottomLeft(), r.bottomRight());
        painter->drawLine(r.topRight(), r.bottomRight());
        painter->restore();
    }
};

} // namespace

ReportListView::ReportListView(QWidget *parent)
    : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setItemDelegate(new GridDelegate(this));
    header()->setStretchLastSection(false);
    header()->setMinimumSectionSize(1); // the key column is all but hidden
    header()->setSectionsClickable(true);
    connect(header(), &QHeaderView::sectionClicked, this, &ReportListView::sortByHeader);
    // Until the first run the list has no columns: no default caption shows.
    setHeaderLabels({QString()});
}

void ReportListView::showReport(const ListReports::Definition &definition, const ListReports::Table &table)
{
    clear();
    QStringList captions;
    for (const ListReports::Column &c : definition.columns)
        captions << c.caption;
    setColumnCount(int(captions.size()));
    setHeaderLabels(captions);
    for (int i = 0; i < definition.columns.size(); ++i)
        setColumnWidth(i, Twips::px(definition.columns.at(i).widthTwips));

    QList<QTreeWidgetItem *> items;
    items.reserve(table.rows.size());
    for (const QStringList &cells : table.rows)
        items << new TextItem(cells);
    addTopLevelItems(items);
    if (m_sorted)
        sortItems(m_sortColumn, m_order);
}

void ReportListView::sortByHeader(int column)
{
    m_sorted = true;
    m_sortColumn = column;
    m_order = m_order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    header()->setSortIndicatorShown(true);
    sortItems(column, m_order);
}
