/*
 * Finds the member whose phone numbers contain a caller's number, and picks the name shown for a
 * call. On SQLite, the table CL_PhoneKey holds every ending of every digit run of five or more
 * digits in each member's HY_DH and HY_Mobil. installKeys fills it once and creates triggers on
 * company that keep it current. A lookup then becomes a range scan on that table. Other engines,
 * and numbers that are too short or not all digits, use the dialect's contains test on company's
 * two phone columns instead.
 */
#include "callerlookup.h"

#include "callernumber.h"

#include "shared/data/sessions/database.h"
#include "shared/data/sessions/dbtrouble.h"
#include "shared/data/sessions/dialect.h"

#include <QSqlError>

namespace CallerLookup {
namespace {

// Keys come from numbers that long; shorter callers are scanned for.
constexpr int shortestKey = 5;

bool isSqlite(const Db::Connection &db)
{
    return db.engine() == Dialect::Engine::Sqlite;
}

bool isKeyNumber(const QString &number)
{
    // Shorter numbers can match no key, since every key is at least five digits long.
    if (number.size() < shortestKey)
        return false;
    for (const QChar c : number) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// The digit runs of the texts in `phones` (columns id, t) walked from the
// end, so that each step holds the run from that character to the end of its
// run: every ending of every run. The query yields (run, id) pairs of five
// digits or more.
QString endingsSql(const QString &phones, const QString &id)
{
    // Example: t = "021-88765432" walks back building "2", "32", up to "88765432". The '-' resets
    // the run to empty, then "1", "21", "021" follow. Only runs of five or more digits are kept,
    // here "65432" up to "88765432". DISTINCT drops repeats, such as the same number in both
    // columns.
    return QStringLiteral(
               "WITH RECURSIVE phone(id, t) AS (%1), "
               "walk(id, t, i, run) AS ("
               " SELECT id, t, length(t) + 1, '' FROM phone WHERE t IS NOT NULL"
               " UNION ALL"
               " SELECT id, t, i - 1, CASE WHEN substr(t, i - 1, 1) GLOB '[0-9]' THEN substr(t, i - 1, 1) || run ELSE '' END"
               " FROM walk WHERE i > 1) "
               "SELECT DISTINCT run, %2 FROM walk WHERE length(run) >= %3")
        .arg(phones, id)
        .arg(shortestKey);
}

QString rowPhones(const char *row)
{
    return QStringLiteral("VALUES (%1.HY_ID, %1.HY_DH), (%1.HY_ID, %1.HY_Mobil)").arg(QLatin1String(row));
}

QString insertKeys(const char *row)
{
    return QStringLiteral("INSERT INTO CL_PhoneKey (digits, HY_ID) ") + endingsSql(rowPhones(row), QStringLiteral("id"))
           + QLatin1Char(';');
}

QString deleteKeys(const char *row)
{
    // Removes the keys that the old row's phones produce for that member. The IN subquery rebuilds
    // them with the same walk.
    return QStringLiteral("DELETE FROM CL_PhoneKey WHERE HY_ID = %1.HY_ID AND digits IN (SELECT run FROM (%2));")
        .arg(QLatin1String(row), endingsSql(rowPhones(row), QStringLiteral("id")));
}

// The keys of the members present, and the triggers that keep them from now on.
bool installKeys(const Db::Connection &db)
{
    // Only SQLite gets the key table filled; other drivers scan.
    if (!isSqlite(db))
        return true;
    // The existing rows are keyed before the triggers exist. IF NOT EXISTS lets the triggers be
    // created again without error.
    const QStringList statements = {
        QStringLiteral("INSERT INTO CL_PhoneKey (digits, HY_ID) ")
            + endingsSql(QStringLiteral("SELECT HY_ID, HY_DH FROM company UNION ALL SELECT HY_ID, HY_Mobil FROM company"),
                         QStringLiteral("id")),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS CL_PhoneKey_added AFTER INSERT ON company BEGIN ")
            + insertKeys("NEW") + QStringLiteral(" END"),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS CL_PhoneKey_changed AFTER UPDATE OF HY_ID, HY_DH, HY_Mobil ON company BEGIN ")
            + deleteKeys("OLD") + QLatin1Char(' ') + insertKeys("NEW") + QStringLiteral(" END"),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS CL_PhoneKey_removed AFTER DELETE ON company BEGIN ")
            + deleteKeys("OLD") + QStringLiteral(" END"),
    };
    for (const QString &sql : statements) {
        // The loop stops at the first failing statement and reports false.
        if (!Db::run(db, {sql, {}}))
            return false;
    }
    return true;
}

std::optional<Member> first(Db::Connection db, const BoundSql &sql, QString *error)
{
    Db::Query q(db);
    // A failed query sets the error. A query that returns no rows gives nothing and leaves the
    // error untouched.
    if (!q.exec(sql)) {
        if (error)
            *error = Db::readFailure(db, DbTrouble::said(q.lastError()));
        return std::nullopt;
    }
    if (!q.next())
        return std::nullopt;
    return Member{q.value(0).toLongLong(), q.value(1).toString()};
}

} // namespace

std::optional<Member> memberFor(Db::Connection db, const QString &number, QString *error)
{
    // Text that is not a number is not looked up and sets no error.
    if (!CallerNumber::isNumber(number))
        return std::nullopt;
    if (!db.isValid()) {
        if (error)
            *error = Db::readFailure(db);
        return std::nullopt;
    }
    if (isSqlite(db) && isKeyNumber(number)) {
        // A key starts with the number exactly when it is >= the number and < the number followed
        // by ':'. Since keys are run endings, this finds the number anywhere inside a digit run.
        // With several matches, the lowest HY_ID wins.
        return first(db, {QStringLiteral("select c.HY_ID, c.HY_XM from CL_PhoneKey k join company c on c.HY_ID = k.HY_ID"
                                         " where k.digits >= ? and k.digits < ? order by c.HY_ID limit 1"),
                          {number, number + QLatin1Char(':')}}, // ':' follows '9'
                     error);
    }
    const Dialect &dialect = Dialect::of(db);
    // The number is bound twice, once for each phone column's test.
    return first(db, {QStringLiteral("select HY_ID, HY_XM from company where %1 or %2 order by HY_ID limit 1")
                          .arg(dialect.contains(QStringLiteral("HY_DH")),
                               dialect.contains(QStringLiteral("HY_Mobil"))),
                      {number, number}},
                 error);
}

QString walkInCaller()
{
    return QStringLiteral("临时客户");
}

QString shownMember(const std::optional<Member> &member, const QString &callerId)
{
    if (member)
        return member->name;
    // A non-empty caller ID that is not a number shows no name. A blank caller ID, or a number
    // with no member, shows the walk-in caller.
    const bool noNumber = !callerId.trimmed().isEmpty() && !CallerNumber::isNumber(callerId);
    return noNumber ? QString() : walkInCaller();
}

TableDef phoneKeyTable()
{
    // The index on digits serves the range lookup in memberFor. installKeys is the hook that fills
    // the table and adds its triggers.
    return TableDef{QStringLiteral("CL_PhoneKey"),
                    {col("digits"), col("HY_ID", ColumnKind::Integer)},
                    {index("CL_PhoneKey_digits", {"digits", "HY_ID"})},
                    installKeys,
                    true};
}

} // namespace CallerLookup
