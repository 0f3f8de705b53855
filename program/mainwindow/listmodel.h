#pragma once

#include "listmodes.h"

#include "shared/pagedsqlmodel.h"

// The rows of the main grid, read a page at a time as the grid scrolls, so a
// list of any size opens at once. Dates show in the user's short format,
// numbers as plain numbers.
class ListModel : public PagedSqlModel
{
    Q_OBJECT
public:
    using PagedSqlModel::PagedSqlModel;

    // Shows the rows of `sql` under the captions of `mode`. False, with no
    // rows shown, when the statement cannot run.
    bool show(ListMode mode, const BoundSql &sql);

protected:
    QVariant display(int column, const QVariant &stored) const override;

private:
    QList<ListModes::Column> m_columns;
};
