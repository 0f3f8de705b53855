#pragma once

#include "shared/data/result.h"

#include <QSqlDatabase>
#include <QString>
#include <optional>

// The points rules, the one row of table setJiFen: whether members earn points
// from money, how many yuan earn a point, and on which occasion.
struct PointsRules
{
    bool on = true;                 // isJiFen
    QString yuanPerPoint = QStringLiteral("10");    // JFDW, as typed
    QString occasion = QStringLiteral("充值时积分"); // CCK, as typed

    enum class Occasion { Recharge, Consumption };

    // The occasions as the rules name them, and the third choice.
    static QString onRecharge();    // 充值时积分
    static QString onConsumption(); // 消费时积分
    static QString never();         // 不积分

    // The points a whole amount earns on `occasion`: the amount divided by
    // the yuan per point, rounded down (a negative amount takes points), when
    // earning is on and the rules name exactly that occasion; 0 otherwise, and
    // when the yuan per point is 0, empty or not a number.
    qint64 earned(Occasion occasion, qint64 wholeAmount) const;

    // The rules of the first row; nothing when the table has no row or cannot
    // be read. A column without a value keeps its default here.
    static std::optional<PointsRules> read(QSqlDatabase db);
    // Writes the rules into the first row: isJiFen 1 or 0, the texts as typed.
    Result write(QSqlDatabase db) const;
};
