#pragma once

#include "shared/data/sessions/connection.h"
#include "lookuplistedit.h"

#include <QAbstractTableModel>

// A lookup list in a grid: the key (column 0) and the list's columns, read
// at each refresh. Values are changed in place: each changed cell is written
// at once, and a write that fails keeps the stored value and is reported.
class LookupListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    LookupListModel(const LookupListEdit::ListDef &list, QObject *parent = nullptr);

    // Reads the list again; false (and no rows) when it cannot be read.
    bool refresh(Db::Connection db);
    qint64 keyAt(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role = Qt::EditRole) override;

signals:
    void writeFailed(const QString &reason);

private:
    LookupListEdit::ListDef m_list;
    Db::Connection m_db;
    QList<QVariantList> m_rows;
    QStringList m_headers;
};
