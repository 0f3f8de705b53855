#pragma once

#include "shared/data/sessions/connection.h"
#include "shared/data/saves/numberrange.h"
#include "shared/data/saves/result.h"

#include <QString>
#include <optional>

// The points rules, the one row of table setJiFen: whether members earn points
// from money, how many yuan earn a point, and on which occasion.
struct PointsRules
{
    bool on = true;                     // isJiFen
    std::optional<QString> yuanPerPoint; // JFDW, as typed; nothing when it holds no value
    std::optional<QString> occasion;     // CCK, as typed; nothing when it holds no value

    // What the rules dialog shows for a column that holds no value; a save or
    // recharge never takes them: without a unit or an occasion nothing earns.
    static QString dialogYuanPerPoint(); // 10
    static QString dialogOccasion();     // 充值时积分

    enum class Occasion { Recharge, Consumption };

    // The occasions as the rules name them, and the third choice.
    static QString onRecharge();    // 充值时积分
    static QString onConsumption(); // 消费时积分
    static QString never();         // 不积分

    // The points a whole amount earns on `occasion`: the amount divided by
    // the yuan per point, rounded down (a negative amount takes points), when
    // earning is on and the rules name exactly that occasion; 0 otherwise, and
    // when the yuan per point is 0, empty, missing or not a number.
    qint64 earned(Occasion occasion, qint64 wholeAmount) const;

    // The box of the yuan per point: an amount of at most four decimals; an
    // empty one earns nothing, as a stored one does.
    static NumberBox unitBox();

    // The rules of the first row; nothing when the table has no row or cannot
    // be read. A column without a value is read as nothing, isJiFen as off.
    static std::optional<PointsRules> read(Db::Connection db);
    // The same from the row readSql() read (sent with other statements).
    static std::optional<PointsRules> fromRow(const std::optional<QVariantList> &row);
    static BoundSql readSql();
    // Writes the rules into the first row: isJiFen 1 or 0, the texts as given
    // (a missing one as an empty text); the dialog gives the unit as the
    // number unitBox() read.
    Result write(Db::Connection db) const;
};
