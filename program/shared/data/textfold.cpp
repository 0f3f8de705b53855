#include "textfold.h"

#include <QChar>

namespace TextFold {

char32_t folded(char32_t c)
{
    // The full-width block mirrors printable ASCII one for one.
    if (c >= 0xFF01 && c <= 0xFF5E)
        c -= 0xFEE0;
    else if (c == 0x3000)
        c = 0x20;
    // Simple folding: one character for one, the same on every engine.
    return QChar::toCaseFolded(c);
}

bool isDropped(char32_t c)
{
    return QChar::category(c) == QChar::Other_Format;
}

QString key(QStringView text)
{
    QString result;
    result.reserve(text.size());
    const QList<uint> points = text.toUcs4();
    for (uint c : points) {
        if (isDropped(c))
            continue;
        const char32_t f = folded(c);
        result.append(QString::fromUcs4(&f, 1));
    }
    return result;
}

namespace {

// Calls `take` with every character, in the order of their code points.
template<typename Take>
void everyCharacter(Take take)
{
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (c == 0xD800)
            c = 0xE000; // surrogates are no characters
        take(c);
    }
}

} // namespace

const QList<std::pair<char32_t, char32_t>> &changes()
{
    static const QList<std::pair<char32_t, char32_t>> all = [] {
        QList<std::pair<char32_t, char32_t>> out;
        everyCharacter([&out](char32_t c) {
            if (const char32_t f = folded(c); f != c)
                out.append({c, f});
        });
        return out;
    }();
    return all;
}

const QList<char32_t> &dropped()
{
    static const QList<char32_t> all = [] {
        QList<char32_t> out;
        everyCharacter([&out](char32_t c) {
            if (isDropped(c))
                out.append(c);
        });
        return out;
    }();
    return all;
}

QString nameKey(QStringView name)
{
    // Folded first: blanks a format character stood beside are blanks around.
    return key(name).trimmed();
}

bool breaksLine(QStringView text)
{
    for (const QChar c : text.trimmed()) {
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Separator_Line
            || category == QChar::Separator_Paragraph)
            return true;
    }
    return false;
}

QString breaksLineRefusal(const QString &box)
{
    return box + QStringLiteral("不能含换行符或制表符");
}

} // namespace TextFold
