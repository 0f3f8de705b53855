#pragma once

#include "shared/data/sessions/connection.h"
#include "shared/data/sessions/boundsql.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class Dialect;

// The four stock and purchase reports: current stock per product, outgoing
// and incoming totals per product over a date range, and the incoming lines
// of a date range. Ranges run from 00:00 of the first day to before 00:00 of
// the day after the last.
namespace StockReport {

enum class Kind { Stock, Outgoing, IncomingTotals, IncomingDetails };

// The kind a report code names: "7" outgoing, "8" incoming totals, "9"
// incoming details; "6" and anything else the current stock.
Kind kindOfCode(const QString &code);

struct Column
{
    QString caption;
    int widthTwips;
};
// The list's columns, the running number "序号" first.
QList<Column> columns(Kind kind);

// The statement of a report in the texts of `dialect`; the dates matter only
// for the three movement reports. The totals of the lines come a row a
// product they name, however they spell it (NamedEntry).
BoundSql sql(const Dialect &dialect, Kind kind, const QDate &from, const QDate &to);

struct Report
{
    bool ok = false;
    QString error;            // why the report could not be read
    QList<QStringList> rows;  // the cells after the running number
    QString totalsLine;       // "总金额:75  总数量:8", or "小计：8"
};
Report run(Db::Connection db, Kind kind, const QDate &from, const QDate &to);

} // namespace StockReport
