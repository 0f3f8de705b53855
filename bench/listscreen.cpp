#include "listscreen.h"

namespace ListScreen {

void show(const ListModel &model, ListMode mode, int first)
{
    const auto &columns = ListModes::columns(mode);
    const int last = qMin(model.rowCount(), first + rows);
    for (int r = first; r < last; ++r) {
        for (int c = 0; c < model.columnCount(); ++c) {
            if (c < columns.size() && columns.at(c).widthTwips == 0)
                continue;
            model.data(model.index(r, c), Qt::DisplayRole);
        }
    }
}

void open(ListModel &model, ListMode mode, const ListQuery &query)
{
    model.show(mode, query);
    show(model, mode, 0);
}

BoundSql firstPage(const ListQuery &query)
{
    return query.rowsAfter(std::nullopt, SnapshotModel::pageSize);
}

} // namespace ListScreen
