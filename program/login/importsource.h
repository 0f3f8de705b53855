#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>

// A database that members are imported from, read only: its tables, their
// column names and their rows. Values come typed: text as QString, whole
// numbers as qlonglong, other numbers (currency too) as double, dates as
// QDateTime, yes/no as bool; an empty field or one that holds no readable
// value (pictures, binary data) is null.
class SourceTable
{
public:
    virtual ~SourceTable() = default;

    virtual QStringList columns() const = 0;
    // The number of rows the source reports, for progress.
    virtual qint64 rowCount() const = 0;
    // The next row, one value per column; false after the last row.
    virtual bool next(QVariantList &values) = 0;
};

class ImportSource
{
public:
    virtual ~ImportSource() = default;

    // The user tables, in the source's order (no system tables, no queries).
    virtual QStringList tables() const = 0;
    // A table by name, letter case ignored; null when there is no such table
    // or it cannot be read.
    virtual std::unique_ptr<SourceTable> table(const QString &name) = 0;
};
