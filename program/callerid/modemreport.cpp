#include "modemreport.h"

#include "callernumber.h"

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

bool isKnown(const QString &name)
{
    return std::any_of(std::cbegin(knownFields), std::cend(knownFields),
                       [&](const char *known) { return name == QLatin1String(known); });
}

// The key of a line "KEY = value", in capitals; empty for a line without "=".
QString keyOf(const QString &line)
{
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    return equals < 0 ? QString() : line.left(equals).trimmed().toUpper();
}

// The key itself, after what stands before it that is no letter.
QString keyItself(const QString &key)
{
    qsizetype start = 0;
    while (start < key.size() && !(key.at(start) >= QLatin1Char('A') && key.at(start) <= QLatin1Char('Z')))
        ++start;
    return key.mid(start);
}

// The field a key names inside a block: a known one wherever noise puts it;
// another name only when nothing stands before it.
std::optional<QString> fieldName(const QString &key)
{
    if (key.isEmpty())
        return std::nullopt;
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
const Result resultCodes[] = {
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

Line ofKind(Kind kind, bool numeric = false)
{
    Line line;
    line.kind = kind;
    line.numeric = numeric;
    return line;
}

} // namespace

Line read(const QString &text, Results results)
{
    QStringView rest = QStringView(text).trimmed();
    if (rest.isEmpty())
        return ofKind(Kind::Blank);
    while (!rest.isEmpty() && isNoise(rest.front()))
        rest = rest.mid(1).trimmed();
    const QString line = rest.toString();
    if (!line.startsWith(QLatin1String("AT"), Qt::CaseInsensitive)) {
        const QString key = keyOf(line);
        if (const auto name = fieldName(key)) {
            Line field = ofKind(Kind::Field);
            field.field = *name;
            field.key = keyItself(key);
            field.value = line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
            field.behindNoise = field.key != field.field;
            return field;
        }
    }
    if (isRing(line))
        return ofKind(Kind::Ring);
    for (const Result &result : resultCodes) {
        if (line == QLatin1String(result.verbose))
            return ofKind(result.kind);
        if (results == Results::WordsOrNumbers && line == QLatin1String(result.numeric))
            return ofKind(result.kind, true);
    }
    if (line == QLatin1String("NO DIAL TONE"))
        return ofKind(Kind::NoDialtone);
    if (line == QLatin1String("VCON") || line.startsWith(QLatin1String("CONNECT ")))
        return ofKind(Kind::Connect);
    return ofKind(Kind::Other);
}

bool beginsBlock(const Line &line)
{
    return line.kind == Kind::Field && isKnown(line.key);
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

QString callerId(const QString &value)
{
    QString code;
    for (const QChar c : value) {
        if (!isNoise(c) && c != QLatin1Char(' '))
            code += c.toUpper();
    }
    if (code == QLatin1String("P"))
        return CallerNumber::withheld();
    if (code == QLatin1String("O"))
        return CallerNumber::unavailable();
    return callerNumber(value);
}

} // namespace ModemReport
