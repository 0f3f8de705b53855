// Writes MobilDB.db, the phone areas of China that the program shows for
// callers who are no members:
//   list (num, area, t)  every 7-digit mobile prefix with its province and city
//   ybqh (qh, sm, dq)    every area code ("010", "0311", ...) with its province and city
// from the offline geocoding data built into libphonenumber.
//
// usage: mobildb_generator <output file>

#include <phonenumbers/geocoding/phonenumber_offline_geocoder.h>
#include <phonenumbers/phonenumber.pb.h>
#include <phonenumbers/phonenumberutil.h>

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <cstdio>

#include <sqlite3.h>

namespace {

using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberOfflineGeocoder;
using i18n::phonenumbers::PhoneNumberUtil;

constexpr int chinaCallingCode = 86;

// Where no area is known the geocoder names the country.
const QString countryOnly = QStringLiteral("中国");

PhoneNumber chinese(quint64 nationalNumber)
{
    PhoneNumber number;
    number.set_country_code(chinaCallingCode);
    number.set_national_number(nationalNumber);
    return number;
}

bool isValid(quint64 nationalNumber)
{
    return PhoneNumberUtil::GetInstance()->IsValidNumber(chinese(nationalNumber));
}

// The area of a valid number; empty where the data knows only the country.
// (A prefix the numbering plan does not use would be described by a shorter
// one: numbers are checked first.)
QString describe(const PhoneNumberOfflineGeocoder &geocoder, quint64 nationalNumber)
{
    static const icu::Locale chinese("zh", "CN");
    const PhoneNumber number = ::chinese(nationalNumber);
    const QString text = QString::fromStdString(geocoder.GetDescriptionForValidNumber(number, chinese, "CN")).trimmed();
    return text == countryOnly ? QString() : text;
}

// "江苏省常州市" -> ("江苏省", "常州市"); "新疆乌鲁木齐市" -> ("新疆", "乌鲁木齐市");
// "北京市" -> ("北京市", "").
QPair<QString, QString> split(const QString &text)
{
    const qsizetype province = text.indexOf(QStringLiteral("省"));
    if (province >= 0)
        return {text.left(province + 1), text.mid(province + 1)};
    for (const char *region : {"内蒙古", "广西", "西藏", "宁夏", "新疆"}) {
        const QString r = QString::fromUtf8(region);
        if (text.startsWith(r))
            return {r, text.mid(r.size())};
    }
    const qsizetype city = text.indexOf(QStringLiteral("市"));
    if (city >= 0)
        return {text.left(city + 1), text.mid(city + 1)};
    return {text, QString()};
}

bool said(sqlite3 *db)
{
    std::fprintf(stderr, "mobildb_generator: %s\n", sqlite3_errmsg(db));
    return false;
}

bool run(sqlite3 *db, const char *sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK || said(db);
}

// One insert statement, run again for each row.
class Insert
{
public:
    Insert(sqlite3 *db, const char *sql)
        : m_db(db)
    {
        sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr);
    }
    ~Insert() { sqlite3_finalize(m_statement); }

    bool row(const QString &a, const QString &b, const QString &c)
    {
        if (!m_statement)
            return said(m_db);
        const QByteArray values[] = {a.toUtf8(), b.toUtf8(), c.toUtf8()};
        for (int i = 0; i < 3; ++i)
            sqlite3_bind_text(m_statement, i + 1, values[i].constData(), int(values[i].size()), SQLITE_TRANSIENT);
        const bool ok = sqlite3_step(m_statement) == SQLITE_DONE;
        sqlite3_reset(m_statement);
        return ok || said(m_db);
    }

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_statement = nullptr;
};

bool writeMobilePrefixes(sqlite3 *db, const PhoneNumberOfflineGeocoder &geocoder, int *rows)
{
    Insert insert(db, "insert into list (num, area, t) values (?, ?, ?)");
    // Mobile numbers have eleven digits and begin with 13 to 19.
    for (quint64 prefix = 1300000; prefix <= 1999999; ++prefix) {
        if (!isValid(prefix * 10000))
            continue;
        const QString text = describe(geocoder, prefix * 10000);
        if (text.isEmpty())
            continue;
        const auto [area, t] = split(text);
        if (!insert.row(QString::number(prefix), area, t))
            return false;
        ++*rows;
    }
    return true;
}

bool writeAreaCodes(sqlite3 *db, const PhoneNumberOfflineGeocoder &geocoder, int *rows)
{
    Insert insert(db, "insert into ybqh (qh, sm, dq) values (?, ?, ?)");
    // Area codes without their leading 0: 10 and 20 to 29, and 300 to 999.
    // A code is in use when a number behind it is valid; subscriber numbers
    // have seven or eight digits and do not begin with 0 or 1.
    QList<quint64> codes = {10};
    for (quint64 c = 20; c <= 29; ++c)
        codes.append(c);
    for (quint64 c = 300; c <= 999; ++c)
        codes.append(c);
    const quint64 subscribers[] = {62345678, 82345678, 52345678, 32345678, 22345678, 42345678, 72345678, 92345678,
                                   2345678,  5234567,  6234567,  7234567,  4234567,  3234567,  8234567};
    for (quint64 code : codes) {
        QString text;
        for (quint64 subscriber : subscribers) {
            const quint64 scale = subscriber >= 10000000 ? 100000000 : 10000000;
            if (isValid(code * scale + subscriber)) {
                text = describe(geocoder, code * scale + subscriber);
                break;
            }
        }
        if (text.isEmpty())
            continue;
        const auto [sm, dq] = split(text);
        if (!insert.row(QLatin1Char('0') + QString::number(code), sm, dq))
            return false;
        ++*rows;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: mobildb_generator <output file>\n");
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);
    const QString partial = output + QStringLiteral(".partial");
    QFile::remove(partial);

    int mobiles = 0;
    int areaCodes = 0;
    {
        sqlite3 *db = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(partial).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr)
            != SQLITE_OK) {
            std::fprintf(stderr, "mobildb_generator: cannot write %s\n", qPrintable(partial));
            sqlite3_close(db);
            return 1;
        }
        const PhoneNumberOfflineGeocoder geocoder;
        const bool ok = run(db, "create table list (num text primary key, area text, t text) without rowid")
                        && run(db, "create table ybqh (qh text, sm text, dq text)") && run(db, "begin")
                        && writeMobilePrefixes(db, geocoder, &mobiles) && writeAreaCodes(db, geocoder, &areaCodes)
                        && run(db, "commit") && run(db, "vacuum");
        sqlite3_close(db);
        if (!ok) {
            QFile::remove(partial);
            return 1;
        }
    }

    QFile::remove(output);
    if (!QFile::rename(partial, output)) {
        std::fprintf(stderr, "mobildb_generator: cannot rename %s\n", qPrintable(partial));
        return 1;
    }
    std::printf("MobilDB.db: %d mobile prefixes, %d area codes\n", mobiles, areaCodes);
    // A geocoder without Chinese data would ship an empty file: refuse it.
    return mobiles > 0 && areaCodes > 0 ? 0 : 1;
}
