#pragma once

#include "shared/data/sessions/boundsql.h"
#include "shared/data/sessions/connection.h"
#include "shared/data/sessions/rowcells.h"

#include <QList>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

// Reads the rows of a statement as fast as the database allows: a list's
// snapshot reads hundreds of thousands of keys at once, its pages are read on
// every scroll, and the analyses read a million lines. The cells come as the
// session steps them, without a QVariant a value.
namespace RowReader {

// The whole-number first column of every row. Nothing, with what the
// database said in `error` when given, when the statement fails;
// `progress`, when given, hears the rows read so far now and then.
std::optional<std::vector<qint64>> keys(const Db::Connection &db, const BoundSql &sql, QString *error = nullptr,
                                        const std::function<void(qint64 rowsRead)> &progress = {});

// The names of a statement's columns as the database names its fields ("b.id"
// is "id"), without reading a row; nothing, with what the database said in
// `error` when given, when the statement cannot run.
std::optional<QStringList> columnNames(const Db::Connection &db, const BoundSql &sql, QString *error = nullptr);

// Steps every row of a statement into `block`, after the rows it holds. False,
// with what the database said in `error` when given, when the statement fails.
bool readBlock(const Db::Connection &db, const BoundSql &sql, Block &block, QString *error = nullptr);

// Steps every row of a statement, handing each row's cells to `row`. False,
// with what the database said in `error` when given, when the statement fails.
bool eachRow(const Db::Connection &db, const BoundSql &sql, const std::function<void(const QList<Cell> &)> &row,
             QString *error = nullptr);

} // namespace RowReader
