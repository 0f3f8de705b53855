#include "modemreport.h"

#include <algorithm>
#include <optional>

namespace ModemReport {

namespace {

// A byte no modem prints: a control character, or anything beyond ASCII.
bool isNoise(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() >= 0x7f;
}

bool isNameCharacter(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
        || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_');
}

// The fields caller-ID modems send, the longer of two that end alike first.
const char *const knownFields[] = {"DDN_NMBR", "NMBR", "DATE", "TIME", "NAME", "MESG"};

// The field a line names before its "=": a known one wherever noise puts it
// and in either case; another name only when nothing stands before it.
std::optional<QString> fieldName(const QString &line)
{
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals < 0)
        return std::nullopt;
    const QString key = line.left(equals).trimmed().toUpper();
    qsizetype start = key.size();
    while (start > 0 && isNameCharacter(key.at(start - 1)))
        --start;
    const QString name = key.mid(start);
    for (const char *known : knownFields) {
        if (name.endsWith(QLatin1String(known)))
            return QString::fromLatin1(known);
    }
    if (start > 0 || name.isEmpty() || !name.front().isLetter())
        return std::nullopt;
    return name;
}

// The result codes, as words (ATV1) and as numbers (ATV0).
struct Result
{
    const char *verbose;
    const char *numeric;
    Kind kind;
};
const Result results[] = {
    {"OK", "0", Kind::Ok},           {"CONNECT", "1", Kind::Connect},        {"RING", "2", Kind::Ring},
    {"NO CARRIER", "3", Kind::NoCarrier}, {"ERROR", "4", Kind::Error},      {"NO DIALTONE", "6", Kind::NoDialtone},
    {"BUSY", "7", Kind::Busy},       {"NO ANSWER", "8", Kind::NoAnswer},
};

// A ring's report, a distinctive ring's letter after it or not ("RING",
// "RING A", "RINGB").
bool isRing(const QString &line)
{
    if (!line.startsWith(QLatin1String("RING")))
        return false;
    const QString letter = line.mid(4).trimmed();
    return letter.isEmpty() || (letter.size() == 1 && letter.front() >= QLatin1Char('A') && letter.front() <= QLatin1Char('Z'));
}

} // namespace

Line read(const QString &text)
{
    QStringView rest = QStringView(text).trimmed();
    if (rest.isEmpty())
        return {Kind::Blank, {}, {}};
    while (!rest.isEmpty() && isNoise(rest.front()))
        rest = rest.mid(1).trimmed();
    const QString line = rest.toString();
    if (!line.startsWith(QLatin1String("AT"), Qt::CaseInsensitive)) {
        if (const auto name = fieldName(line))
            return {Kind::Field, *name, line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed()};
    }
    if (isRing(line))
        return {Kind::Ring, {}, {}};
    for (const Result &result : results) {
        if (line == QLatin1String(result.verbose) || line == QLatin1String(result.numeric))
            return {result.kind, {}, {}};
    }
    if (line == QLatin1String("NO DIAL TONE"))
        return {Kind::NoDialtone, {}, {}};
    if (line == QLatin1String("VCON") || line.startsWith(QLatin1String("CONNECT ")))
        return {Kind::Connect, {}, {}};
    return {Kind::Other, {}, {}};
}

bool beginsBlock(const QString &field)
{
    return std::any_of(std::cbegin(knownFields), std::cend(knownFields),
                       [&](const char *known) { return field == QLatin1String(known); });
}

bool endsBlock(Kind kind)
{
    return kind != Kind::Field && kind != Kind::Other;
}

bool startsNextBlock(const QString &field)
{
    return field == QLatin1String("DATE") || field == QLatin1String("TIME") || field == QLatin1String("NMBR");
}

QString callerNumber(const QString &value)
{
    QString number;
    bool writtenOtherwise = false;
    for (const QChar c : value) {
        if (c.isDigit() && c.unicode() < 0x80)
            number += c;
        else if (c == QLatin1Char('+') && number.isEmpty() && !writtenOtherwise)
            number += c;
        else if (!isNoise(c) && c != QLatin1Char(' '))
            writtenOtherwise = true;
    }
    if (!std::any_of(number.cbegin(), number.cend(), [](QChar c) { return c.isDigit(); }))
        return QString();
    if (!writtenOtherwise)
        return number;
    // Characters a modem prints that are no digits ("0311-1234"): whether
    // they are noise or how the number is written, nothing better can be
    // said than what was read, bar the bytes no modem prints.
    QString read;
    for (const QChar c : value) {
        if (!isNoise(c))
            read += c;
    }
    return read.trimmed();
}

} // namespace ModemReport
