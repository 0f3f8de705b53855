#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

// Every conversion between typed or stored text and numbers or dates goes
// through here, so that all windows read and write values the same way.
namespace Convert {

// A number as an operator types it into a box: a sign, digits and at most
// one point, the blanks around ignored; full-width digits, point and signs
// (what a Chinese input method types) read as the plain ones. Nothing for
// anything else: an empty text, grouping ("1,000"), an exponent ("1e5"),
// letters. Every box taking an amount, a quantity, points or a count is read
// by it (NumberBox).
struct TypedNumber
{
    double value = 0;
    QString plain;      // the number in plain characters: "-12.50"
    int decimals = 0;   // digits after the point, trailing zeros aside
    int significant = 0; // digits from the first one not 0 to the last one kept
};
std::optional<TypedNumber> typedNumber(QStringView text);

// A stored or imported number: a typed one, else read under the user's
// locale, then under the C locale (grouping, exponents and decimal commas that
// older rows and other programs hold). Empty text and text with anything else
// in it are not numbers.
std::optional<double> toNumber(const QString &text);
bool isNumber(const QString &text);

// Nearest whole number, a half going to the even neighbour (12.5 -> 12,
// 13.5 -> 14). Empty when the value is not finite or does not fit.
std::optional<qint64> roundToWhole(double value);
std::optional<qint16> toInt16(double value);
std::optional<qint32> toInt32(double value);
// Both steps at once, for counts typed into boxes.
std::optional<qint16> textToInt16(const QString &text);
std::optional<qint32> textToInt32(const QString &text);

// Rounds to `decimals` places, a half going to the even neighbour
// (0.125 -> 0.12). Values too large to carry decimals come back unchanged.
double roundHalfEven(double value, int decimals);

// A number as plain text: no grouping, no trailing zeros ("12.5", "3", "0").
QString plainNumber(double value);

// A date typed by the user: the user's short date format, yyyy-M-d or yyyy/M/d.
std::optional<QDate> toDate(const QString &text);
bool isDate(const QString &text);

// A stored date or date and time (ISO text), or a typed one.
std::optional<QDateTime> toDateTime(const QString &text);

// The forms the program stores, "yyyy-MM-dd" and "yyyy-MM-dd HH:mm:ss",
// read without a parser (lists and analyses read one a row); nothing for any
// other text, blanks around included.
struct StoredForm
{
    QDate date;
    std::optional<QTime> time;
};
std::optional<StoredForm> fromStoredForm(QStringView text);

// The user's short date format, for showing and pre-filling dates; `after`
// follows it (" 18:30:00").
QString shortDate(const QDate &date, QStringView after = {});
// Stored forms.
QString isoDate(const QDate &date);
QString isoDateTime(const QDateTime &moment);

} // namespace Convert
