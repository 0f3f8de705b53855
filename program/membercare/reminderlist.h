#pragma once

#include "shared/data/sessions/connection.h"

#include <QDateTime>
#include <QList>
#include <QString>

// Every reminder due now, as the reminder window lists them: birthdays, low
// balances, card expiries, then the operator's own due follow-ups. The member
// kinds look at every member in use whatever the operator's scope; each is
// listed only while its switch in the settings row is on and its day count
// or threshold is a number. Follow-ups have no switch.
namespace ReminderList {

enum class ReminderKind { Birthday, LowBalance, Expiry, FollowUp };

// "生日提醒", "余额提醒", "到期提醒", "交往提醒".
QString kindText(ReminderKind kind);

// One row of the list, its texts as shown.
struct Row
{
    ReminderKind kind = ReminderKind::Birthday;
    qint64 key = 0; // the member's HY_ID, or the interaction's id for a follow-up
    QString number;
    QString name;
    QString phone;
    QString mobile;
    QString birthday;
    QString balance;
    QString count;
    QString expiry; // the card's expiry date, or the interaction's details
    QString owner; // the member's owner
};

// Birthdays move back by the day count in the year of birth (1 March less a
// day is 29 February, in leap years of birth only); expiries are the cards
// expiring the day count ahead of today; low balances are stored-value cards
// at or below the threshold; follow-ups are due once their time has come.
// None when they cannot be read (the settings row or a kind's rows); `error`
// then says why ("读取数据失败：…").
QList<Row> due(Db::Connection db, const QDateTime &now, const QString &operatorName, QString *error = nullptr);

} // namespace ReminderList
