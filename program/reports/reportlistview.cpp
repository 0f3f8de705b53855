#include "reportlistview.h"

#include "shared/ui/letgo.h"
#include "shared/ui/timeslices.h"
#include "shared/ui/twips.h"
#include "shared/ui/windowwork.h"

#include <QAbstractTableModel>
#include <QHeaderView>

#include <numeric>

// The rows of a report in the order shown. The table is shared with the
// work that sorts it, so that a new report may replace it meanwhile. A view
// keeps a place for each row it is given: they are given a few milliseconds'
// worth at a time, the window answering between, however many there are.
class ReportModel final : public QAbstractTableModel
{
public:
    explicit ReportModel(QObject *parent)
        : QAbstractTableModel(parent)
        , m_more(new TimeSlices(this))
    {
    }

    // `order`: indexes into the table's rows; empty, the rows in their own order.
    void show(QStringList captions, std::shared_ptr<const ListReports::Table> table, std::vector<qsizetype> order)
    {
        replace(std::move(captions), std::move(table), std::move(order));
        m_more->start([this](qsizetype rows) { return showMore(rows); });
    }
    // Shows nothing, with the columns it has.
    void clear() { replace(m_captions, nullptr, {}); }
    void setOrder(std::vector<qsizetype> order)
    {
        if (qsizetype(order.size()) != rows())
            return;
        letGo(std::exchange(m_order, std::move(order)));
        if (m_shown > 0)
            emit dataChanged(index(0, 0), index(int(m_shown) - 1, columnCount() - 1));
    }
    const std::shared_ptr<const ListReports::Table> &table() const { return m_table; }
    const std::vector<qsizetype> &order() const { return m_order; }
    // Every row of the report, given to the view or not.
    qsizetype rows() const { return m_table ? m_table->rows.size() : 0; }
    bool complete() const { return m_shown == rows(); }
    // The row of the table shown at `row`.
    qsizetype rowAt(qsizetype row) const { return m_order.empty() ? row : m_order[size_t(row)]; }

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
        return m_table->rows.cell(rowAt(index.row()), index.column());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return m_captions.value(section);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    void replace(QStringList captions, std::shared_ptr<const ListReports::Table> table, std::vector<qsizetype> order)
    {
        m_more->stop();
        beginResetModel();
        m_captions = std::move(captions);
        // The rows shown before are let go away from the window's thread.
        letGo(std::exchange(m_table, std::move(table)));
        letGo(std::exchange(m_order, std::move(order)));
        m_shown = 0;
        endResetModel();
    }

    qsizetype showMore(qsizetype rows)
    {
        const qsizetype from = m_shown;
        const qsizetype to = std::min(this->rows(), from + rows);
        if (to == from)
            return 0;
        beginInsertRows({}, int(from), int(to - 1));
        m_shown = to;
        endInsertRows();
        return to - from;
    }

    QStringList m_captions = {QString()};
    std::shared_ptr<const ListReports::Table> m_table;
    std::vector<qsizetype> m_order;
    qsizetype m_shown = 0; // the rows the view has been given
    TimeSlices *m_more;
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
    if (order.size() != size_t(table.rows.size()))
        order.clear(); // the rows in their own order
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
            if (order.empty()) {
                order.resize(size_t(table->rows.size()));
                std::iota(order.begin(), order.end(), qsizetype(0));
            }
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

void ReportListView::clear()
{
    // A sort of the rows shown would bring them back.
    m_sorting->stop();
    m_model->clear();
}

int ReportListView::rowCount() const
{
    return int(m_model->rows());
}

bool ReportListView::complete() const
{
    return m_model->complete();
}

QString ReportListView::text(int row, int column) const
{
    const auto &table = m_model->table();
    if (!table || row < 0 || row >= m_model->rows())
        return {};
    return table->rows.cell(m_model->rowAt(row), column);
}

QString ReportListView::caption(int column) const
{
    return m_model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}
