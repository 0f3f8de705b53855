#include "reportlistview.h"

#include "shared/ui/twips.h"
#include "shared/ui/windowwork.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QThreadPool>
#include <QTimer>

#include <numeric>

// The rows of a report in the order shown. The table is shared with the
// work that sorts it, so that a new report may replace it meanwhile. A view
// keeps a place for each row it is given: millions come a few hundred
// thousand at a time, the window answering between.
class ReportModel final : public QAbstractTableModel
{
public:
    explicit ReportModel(QObject *parent)
        : QAbstractTableModel(parent)
    {
        m_more.setSingleShot(true);
        connect(&m_more, &QTimer::timeout, this, &ReportModel::showMore);
    }

    void show(QStringList captions, std::shared_ptr<const ListReports::Table> table, std::vector<qsizetype> order)
    {
        beginResetModel();
        m_captions = std::move(captions);
        // The rows shown before are let go away from the window's thread.
        QThreadPool::globalInstance()->start(
            [gone = std::exchange(m_table, std::move(table)), goneOrder = std::exchange(m_order, std::move(order))] {});
        m_shown = std::min<qsizetype>(qsizetype(m_order.size()), rowsAtOnce);
        endResetModel();
        if (m_shown < qsizetype(m_order.size()))
            m_more.start(0);
    }
    void setOrder(std::vector<qsizetype> order)
    {
        if (order.size() != m_order.size())
            return;
        QThreadPool::globalInstance()->start([gone = std::exchange(m_order, std::move(order))] {});
        if (m_shown > 0)
            emit dataChanged(index(0, 0), index(int(m_shown) - 1, columnCount() - 1));
    }
    const std::shared_ptr<const ListReports::Table> &table() const { return m_table; }
    const std::vector<qsizetype> &order() const { return m_order; }
    bool complete() const { return m_shown == qsizetype(m_order.size()); }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_shown);
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_captions.size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid() || !m_table)
            return {};
        return m_table->rows.cell(m_order[size_t(index.row())], index.column());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return m_captions.value(section);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    // A few milliseconds' work for a view.
    static constexpr qsizetype rowsAtOnce = 200000;

    void showMore()
    {
        const qsizetype to = std::min<qsizetype>(qsizetype(m_order.size()), m_shown + rowsAtOnce);
        beginInsertRows({}, int(m_shown), int(to - 1));
        m_shown = to;
        endInsertRows();
        if (m_shown < qsizetype(m_order.size()))
            m_more.start(0);
    }

    QStringList m_captions = {QString()};
    std::shared_ptr<const ListReports::Table> m_table;
    std::vector<qsizetype> m_order;
    qsizetype m_shown = 0; // the rows the view has been given
    QTimer m_more;
};

ReportListView::ReportListView(QWidget *parent)
    : QTableView(parent)
    , m_model(new ReportModel(this))
    , m_sorting(new WindowWork(this, QStringLiteral("正在排序…")))
{
    setModel(m_model);
    // A report list: rows of one line each, grid lines, no row captions.
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    setShowGrid(true);
    setGridStyle(Qt::SolidLine);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    QHeaderView *header = horizontalHeader();
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(1); // the key column is all but hidden
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(header, &QHeaderView::sectionClicked, this, &ReportListView::sortByHeader);
}

void ReportListView::showReport(const ListReports::Definition &definition, ListReports::Table table,
                                std::vector<qsizetype> order)
{
    // A sort of the rows shown before would put them in the order of those.
    m_sorting->stop();
    QStringList captions;
    for (const ListReports::Column &c : definition.columns)
        captions << c.caption;
    if (order.size() != size_t(table.rows.size())) {
        order.resize(size_t(table.rows.size()));
        std::iota(order.begin(), order.end(), qsizetype(0));
    }
    m_model->show(captions, std::make_shared<const ListReports::Table>(std::move(table)), std::move(order));
    for (int i = 0; i < definition.columns.size(); ++i)
        setColumnWidth(i, Twips::px(definition.columns.at(i).widthTwips));
    if (m_sorted)
        horizontalHeader()->setSortIndicator(m_sortColumn, m_order);
}

void ReportListView::sortByHeader(int column)
{
    if (m_sorting->isRunning() || !m_model->table()) {
        if (m_sorted)
            horizontalHeader()->setSortIndicator(m_sortColumn, m_order);
        return;
    }
    const Qt::SortOrder direction = m_order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    m_sorted = true;
    m_sortColumn = column;
    m_order = direction;
    horizontalHeader()->setSortIndicatorShown(true);
    horizontalHeader()->setSortIndicator(column, direction);
    // The rows as they stand now, so that equal texts keep their order.
    std::shared_ptr<const ListReports::Table> table = m_model->table();
    std::vector<qsizetype> order = m_model->order();
    m_sorting->start<std::vector<qsizetype>>(
        Db::Connection(),
        [table, order = std::move(order), column, direction](AsideWork::Control &) mutable {
            return ListReports::sorted(table->rows, std::move(order), column, direction);
        },
        [this](std::vector<qsizetype> sorted) { m_model->setOrder(std::move(sorted)); });
}

std::optional<ReportListView::Sort> ReportListView::sort() const
{
    if (!m_sorted)
        return std::nullopt;
    return Sort{m_sortColumn, m_order};
}

int ReportListView::rowCount() const
{
    return int(m_model->order().size());
}

bool ReportListView::complete() const
{
    return m_model->complete();
}

QString ReportListView::text(int row, int column) const
{
    const auto &table = m_model->table();
    const auto &order = m_model->order();
    if (!table || row < 0 || size_t(row) >= order.size())
        return {};
    return table->rows.cell(order[size_t(row)], column);
}

QString ReportListView::caption(int column) const
{
    return m_model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}
