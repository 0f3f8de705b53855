#pragma once

#include "shared/rowvalues.h"

#include <QDate>
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// The member row (table company) as the member dialogs read and write it:
// the input checks both dialogs run before a save, and the shared column
// write from their boxes.
namespace MemberRecord {

// What the operator entered: the texts of the boxes by box name ("HY_XM",
// "HY_Email", ...) as typed, and the three check boxes.
struct Boxes
{
    QMap<QString, QString> texts;
    bool HY_DQTX = false;
    bool HY_SJ = false;
    bool HY_GK = false;

    QString text(const QString &box) const { return texts.value(box); }
};

// The title of the input-check messages.
QString checkTitle();

// The outcome of the input checks: passed, or stopped with the message of the
// first failing check. A stop with an empty message is the silent one
// ("到期提醒" ticked without an issue date).
struct CheckOutcome
{
    bool passed = true;
    QString message;
};
CheckOutcome check(const Boxes &boxes);

// Whether the column write includes the card dates and the four amounts; the
// detail dialog writes them only for operators with the right b_work.
enum class CardColumns { Write, Keep };

// The member columns from the boxes: texts trimmed and converted per column
// (a text that does not convert is left out), the switches as "1"/"0", the
// owner and today's date. Photo and attachment names are the caller's.
RowValues columnWrite(const Boxes &boxes, const QString &operatorName, const QDate &today,
                      CardColumns cardColumns = CardColumns::Write);

// Whether a member with this number (compared as trimmed) exists. A read that
// fails finds none.
bool numberExists(QSqlDatabase db, const QString &number);

// Appends a member row; the new HY_ID, or nothing with the reason in `error`.
std::optional<qint64> insert(QSqlDatabase db, const RowValues &row, QString *error = nullptr);

} // namespace MemberRecord
