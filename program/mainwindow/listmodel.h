#pragma once

#include "listmodes.h"

#include "shared/data/aside/snapshotmodel.h"

// The rows of the main grid: the list's first page at once, the pages after it
// as the grid scrolls, the rest of its keys (and so its count) a moment later.
// Dates show in the user's short format, amounts as currency, other numbers
// as plain numbers.
class ListModel : public SnapshotModel
{
    Q_OBJECT
public:
    using SnapshotModel::SnapshotModel;

    // Shows the rows of `query` under the captions of `mode`. False, with no
    // rows shown and the reason in lastError(), when the statement cannot
    // run. A list in another order than its key's is read whole; `progress`
    // hears how far.
    bool show(ListMode mode, const ListQuery &query, const std::function<void(qint64)> &progress = {});
    // Why the last show() failed, "读取数据失败：…", with why the database
    // could not be opened when that was the trouble.
    const QString &failure() const { return m_failure; }

protected:
    QVariant display(int column, const QVariant &stored) const override;

private:
    QList<ListModes::Column> m_columns;
    QString m_failure;
};
