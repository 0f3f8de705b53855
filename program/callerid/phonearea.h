#pragma once

#include "shared/data/sessions/connection.h"

#include <QString>
#include <optional>

// Where a caller's number comes from, read from MobilDB.db beside the
// program: table list (num: the first seven digits of a mobile number, area,
// t) and table ybqh (qh: an area code, sm, dq). The text is the two parts
// joined by "--"; the area codes 010 and 020 to 029 have fixed texts.
namespace PhoneArea {

// The main window's banner and the new-number form word a few cases apart.
enum class Wording {
    Banner,    // 010 "北京市"; an unknown area code "未知区域"
    NewNumber, // 010 "北京"; an unknown area code "未知地区"
};

struct Answer
{
    QString text;
    // The number without the leading 0 of a mobile number dialled with one;
    // the banner takes it as the caller's number from then on.
    QString number;
};

// The area of `number` (digits). Nothing when the number needs MobilDB.db
// and the file cannot be read.
std::optional<Answer> lookUp(const QString &number, Wording wording, const QString &mobilDbPath);

// MobilDB.db beside the program.
QString shippedDatabase();

// Opens the file; an invalid connection when it cannot be opened.
Db::Connection openConnection(const QString &path);

} // namespace PhoneArea
