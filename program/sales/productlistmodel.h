#pragma once

#include "shared/data/sessions/connection.h"
#include "productcatalogue.h"

#include <QAbstractTableModel>
#include <QVariantList>

#include <optional>

// The product list's rows: the catalogue (or a search of it) read once when
// the list is set, shown as plain texts. While editable, a changed cell is
// written to its product at once and shown as stored.
class ProductListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Reads the rows; false (no rows) when the database cannot be read.
    bool setQuery(Db::Connection db, const BoundSql &sql);
    // The rows of `sql`, read on any thread (a search's, away from the
    // window); nothing, with why in `error`, when they cannot be read.
    using Rows = QList<QVariantList>;
    static std::optional<Rows> read(const Db::Connection &db, const BoundSql &sql, QString *error = nullptr);
    // Shows `rows`, read from `db`, where a changed cell is written.
    void setRows(Db::Connection db, Rows rows);
    void setEditable(bool editable) { m_editable = editable; }

    qint64 keyAt(int row) const;
    // The text a cell shows.
    QString textAt(int row, int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

signals:
    // A changed cell could not be written; the cell shows the stored value.
    void changeFailed(const QString &reason);

private:
    bool readRow(int row);

    Db::Connection m_db;
    QList<QVariantList> m_rows;
    bool m_editable = false;
};
