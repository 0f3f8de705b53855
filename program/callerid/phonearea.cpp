/*
 * Works out where a caller's number comes from, for the banner or for the new-number form, and
 * returns the text to show. Mobile numbers are looked up by their first seven digits in table
 * list, other long-distance numbers by their first four digits in table ybqh, and 010 and 020 to
 * 029 get fixed texts. Each lookup opens MobilDB.db afresh and asks for one row. A failed open or
 * query makes the whole answer empty, while a number the tables do not hold gets an "unknown"
 * text.
 */
#include "phonearea.h"

#include "shared/data/sessions/database.h"
#include "shared/data/files/folders.h"

#include <QFileInfo>
#include <QHash>

namespace PhoneArea {
namespace {

// Only the ten codes 020 to 029 are in the table; any other key, such as a number of only two
// digits, gives an empty text.
QString fixedAreaCode(const QString &code)
{
    static const QHash<QString, QString> texts = {
        {QStringLiteral("020"), QStringLiteral("广州市")}, {QStringLiteral("021"), QStringLiteral("上海市")},
        {QStringLiteral("022"), QStringLiteral("天津市")}, {QStringLiteral("023"), QStringLiteral("重庆市")},
        {QStringLiteral("024"), QStringLiteral("沈阳市")}, {QStringLiteral("025"), QStringLiteral("南京市")},
        {QStringLiteral("026"), QStringLiteral("待定")},   {QStringLiteral("027"), QStringLiteral("武汉市")},
        {QStringLiteral("028"), QStringLiteral("成都市")}, {QStringLiteral("029"), QStringLiteral("西安市")},
    };
    return texts.value(code);
}

// The two text columns of the first row, or nothing when the query fails.
std::optional<QPair<QString, QString>> firstRow(const Db::Connection &db, const QString &sql, const QString &value,
                                                bool *found)
{
    // `found` is written only when the query runs, so callers set it to false first and read it
    // only when a row comes back.
    Db::Query q(db);
    if (!q.exec({sql, {value}}))
        return std::nullopt;
    *found = q.next();
    if (!*found)
        return QPair<QString, QString>();
    return QPair<QString, QString>{q.value(0).toString(), q.value(1).toString()};
}

QString joined(const QString &first, const QString &second)
{
    // An empty part still leaves the separator, so an unknown mobile gives "未知地址--" and a
    // too-short one gives just "--".
    return first + QStringLiteral("--") + second;
}

} // namespace

QString shippedDatabase()
{
    return ProgramFiles::file(QStringLiteral("MobilDB.db"));
}

Db::Connection openConnection(const QString &path)
{
    // Checking for a file first keeps a missing path from reaching Db::open, which is told never
    // to create one.
    if (!QFileInfo(path).isFile())
        return {};
    // Only looked up in: it holds none of the program's tables, and gets none.
    return Db::open(path, {}, Db::Create::Never);
}

std::optional<Answer> lookUp(const QString &number, Wording wording, const QString &mobilDbPath)
{
    Answer answer{QString(), number};
    const bool banner = wording == Wording::Banner;

    // A number beginning with 1 or 01 counts as a mobile, but 010 is the Beijing area code and is
    // caught first.
    if (number.startsWith(QLatin1Char('1')) || number.startsWith(QLatin1String("01"))) {
        if (number.startsWith(QLatin1String("010"))) {
            answer.text = banner ? QStringLiteral("北京市") : QStringLiteral("北京");
            return answer;
        }
        QString mobile = number;
        if (mobile.startsWith(QLatin1Char('0')))
            mobile.remove(0, 1);
        // Only the banner takes the number without its 0; the form keeps the number as dialled.
        if (banner)
            answer.number = mobile;
        // Seven digits are needed for the list key, so "0139" or "139" never reaches the database.
        if (mobile.size() < 7) {
            answer.text = joined({}, {});
            return answer;
        }
        const Db::Connection connection = openConnection(mobilDbPath);
        bool found = false;
        const auto row = !connection.isValid()
                             ? std::nullopt
                             : firstRow(connection, QStringLiteral("select area, t from list where num = ?"), mobile.left(7), &found);
        if (!row)
            return std::nullopt;
        answer.text = found ? joined(row->first, row->second) : joined(QStringLiteral("未知地址"), {});
        return answer;
    }
    // A number with no leading 0 is local, so it needs no database.
    if (!number.startsWith(QLatin1Char('0'))) {
        answer.text = joined(QStringLiteral("本地电话"), {});
        return answer;
    }
    if (!number.startsWith(QLatin1String("02"))) {
        const Db::Connection connection = openConnection(mobilDbPath);
        bool found = false;
        const auto row = !connection.isValid()
                             ? std::nullopt
                             : firstRow(connection, QStringLiteral("select sm, dq from ybqh where qh like ? escape '\\'"),
                                        QLatin1Char('%') + number.left(4) + QLatin1Char('%'), &found);
        if (!row)
            return std::nullopt;
        answer.text = found ? joined(row->first, row->second)
                            : joined(banner ? QStringLiteral("未知区域") : QStringLiteral("未知地区"), {});
        return answer;
    }
    answer.text = fixedAreaCode(number.left(3));
    return answer;
}

} // namespace PhoneArea
