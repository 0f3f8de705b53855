#include "shared/data/names/textfold.h"

#include <QChar>

#include <unicode/bytestream.h>
#include <unicode/normalizer2.h>
#include <unicode/stringpiece.h>
#include <unicode/unistr.h>

namespace TextFold {
namespace {

// ICU's own instance: its data is built into the library, so it is always there.
const icu::Normalizer2 &rule()
{
    static const icu::Normalizer2 *const instance = [] {
        UErrorCode error = U_ZERO_ERROR;
        const icu::Normalizer2 *found = icu::Normalizer2::getNFKCCasefoldInstance(error);
        Q_ASSERT_X(U_SUCCESS(error) && found, "TextFold", "ICU has no NFKC_Casefold data");
        return found;
    }();
    return *instance;
}

QString fromIcu(const icu::UnicodeString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

} // namespace

QString key(QStringView text)
{
    // An alias of the text, not a copy.
    const icu::UnicodeString in(false, reinterpret_cast<const char16_t *>(text.utf16()), int32_t(text.size()));
    UErrorCode error = U_ZERO_ERROR;
    // Most texts are their own key (Chinese names, small letters): said at once.
    if (rule().spanQuickCheckYes(in, error) == in.length() && U_SUCCESS(error))
        return text.toString();
    error = U_ZERO_ERROR;
    const icu::UnicodeString out = rule().normalize(in, error);
    // ICU fails only when it cannot have the memory for the key.
    Q_ASSERT(U_SUCCESS(error));
    return fromIcu(out);
}

bool keyUtf8(std::string_view text, std::string &out)
{
    const icu::StringPiece in(text.data(), int32_t(text.size()));
    UErrorCode error = U_ZERO_ERROR;
    if (rule().isNormalizedUTF8(in, error) && U_SUCCESS(error))
        return false;
    error = U_ZERO_ERROR;
    out.clear();
    icu::StringByteSink<std::string> sink(&out, int32_t(text.size()));
    rule().normalizeUTF8(0, in, sink, nullptr, error);
    Q_ASSERT(U_SUCCESS(error));
    return true;
}

QString nameKey(QStringView name)
{
    QString k = key(name);
    qsizetype begin = 0;
    qsizetype end = k.size();
    while (begin < end && k.at(begin) == QLatin1Char(' '))
        ++begin;
    while (end > begin && k.at(end - 1) == QLatin1Char(' '))
        --end;
    return begin == 0 && end == k.size() ? k : k.mid(begin, end - begin);
}

bool readsAsNothing(QStringView name)
{
    return nameKey(name).isEmpty();
}

const QList<std::pair<char32_t, QString>> &changes()
{
    static const QList<std::pair<char32_t, QString>> all = [] {
        QList<std::pair<char32_t, QString>> out;
        icu::UnicodeString mapping;
        for (char32_t c = 0; c <= 0x10FFFF; ++c) {
            if (c == 0xD800)
                c = 0xE000; // surrogates are no characters
            // A character without a mapping of its own stays as it is.
            if (!rule().getDecomposition(UChar32(c), mapping))
                continue;
            UErrorCode error = U_ZERO_ERROR;
            const icu::UnicodeString alone = icu::UnicodeString(UChar32(c));
            const icu::UnicodeString folded = rule().normalize(alone, error);
            if (U_SUCCESS(error) && folded != alone)
                out.append({c, fromIcu(folded)});
        }
        return out;
    }();
    return all;
}

char32_t narrowed(char32_t c)
{
    // The full-width block mirrors printable ASCII one for one.
    if (c >= 0xFF01 && c <= 0xFF5E)
        return c - 0xFEE0;
    if (c == 0x3000)
        return 0x20;
    return c;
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
