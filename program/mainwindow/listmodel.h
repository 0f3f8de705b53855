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

    // Shows the rows of `query` under the captions of `mode`, read here. False,
    // with no rows shown and the reason in lastError(), when the statement
    // cannot run. A list in another order than its key's is read whole.
    bool show(ListMode mode, const ListQuery &query);
    // The same for a list read away from the window (readFirst(),
    // readWhole()) from `db`; `openError` says why the database could not be
    // opened, if so.
    bool showRead(ListMode mode, const ListQuery &query, const Db::Connection &db, Read read,
                  const QString &openError);
    // Why the last show() failed, "读取数据失败：…", with why the database
    // could not be opened when that was the trouble.
    const QString &failure() const { return m_failure; }

protected:
    QVariant display(int column, const QVariant &stored) const override;

private:
    // The captions of `mode` on a list shown, or why it could not be.
    bool shown(ListMode mode, bool read, const Db::Connection &db, const QString &openError);

    QList<ListModes::Column> m_columns;
    QString m_failure;
};
