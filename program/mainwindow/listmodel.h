#pragma once

#include "listmodes.h"

#include "shared/data/snapshotmodel.h"

// The rows of the main grid: a snapshot of the list's keys, with the rows read
// a page at a time as the grid scrolls. Dates show in the user's short format,
// numbers as plain numbers.
class ListModel : public SnapshotModel
{
    Q_OBJECT
public:
    using SnapshotModel::SnapshotModel;

    // Shows the rows of `sql` under the captions of `mode`. False, with no
    // rows shown, when the statement cannot run.
    bool show(ListMode mode, const ListQuery &query);

protected:
    QVariant display(int column, const QVariant &stored) const override;

private:
    QList<ListModes::Column> m_columns;
};
