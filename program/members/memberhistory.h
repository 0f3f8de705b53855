#pragma once

#include "shared/data/sessions/boundsql.h"
#include "shared/data/sessions/connection.h"
#include "shared/data/sessions/dialect.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <optional>

// A member's history as the member detail dialog lists it, one list a tab:
// consumption lines, consumption records, interactions, recharges, feedback
// and calls. Every row of the member shows, whoever owns it.
namespace MemberHistory {

enum class Tab { Lines, Sales, Interactions, Recharges, Feedback, Calls };

struct Column
{
    QString caption;
    int widthTwips;
    QString field; // empty for the running number "序号"
};

struct TabDef
{
    Tab tab;
    QString caption;
    QString table;
    QList<Column> columns; // "序号" first, the key ("id") last
};

// The six tabs in the order they stand.
const QList<TabDef> &tabs();
const TabDef &tab(Tab tab);

// The stored values of the tab's columns after "序号" (the key last), a row
// each, highest key first; nothing when the rows cannot be read (`error` then
// says why: "读取数据失败：…").
std::optional<QList<QVariantList>> rows(Db::Connection db, Tab tab, qint64 memberId, QString *error = nullptr);

// The statement of a tab's rows, the stored values of its columns after
// "序号", highest key first: `match` is the member's key, or for the calls the
// text of the member's numbers (phoneText()).
BoundSql statement(const Dialect &dialect, Tab tab, const QVariant &match);

// The text the member's calls are looked for in: the telephone and the mobile
// number, each that is not empty followed by "*", so that a call number
// spanning the end of one and the start of the other matches neither.
QString phoneText(const QString &phone, const QString &mobile);

} // namespace MemberHistory
