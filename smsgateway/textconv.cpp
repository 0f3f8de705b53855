/*
 * Converts between UTF-8 and wide text, reads a leading integer as atol() would, and copies text
 * into C buffers. decodeOne checks one sequence at a time and reports failure as length 0, so
 * utf8ToWide replaces a single byte and resumes at the next; wideToUtf8 joins surrogate pairs
 * before appendUtf8 encodes. copyTerminated uses isContinuation to keep a cut from splitting a
 * character.
 */
#include "textconv.h"

#include <climits>

namespace velsms {
namespace {

constexpr wchar_t replacementCharacter = 0xFFFD;

bool isContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// Decodes one UTF-8 sequence at s[i]; returns its length, or 0 when the bytes
// there form no valid sequence.
std::size_t decodeOne(std::string_view s, std::size_t i, char32_t &out)
{
    const auto lead = static_cast<unsigned char>(s[i]);
    std::size_t length;
    char32_t minimum;
    if (lead < 0x80) {
        out = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        minimum = 0x80;
        out = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        minimum = 0x800;
        out = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        minimum = 0x10000;
        out = lead & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text fails; the caller then replaces only its lead
    // byte.
    if (i + length > s.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
        if (!isContinuation(c))
            return 0;
        out = (out << 6) | (c & 0x3F);
    }
    // Rejects overlong forms (C0 AF gives 0x2F, below the minimum 0x80), values past U+10FFFF and
    // surrogate code points.
    if (out < minimum || out > 0x10FFFF || (out >= 0xD800 && out <= 0xDFFF))
        return 0;
    return length;
}

void appendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool isSpace(char c)
{
    // Space plus tab, line feed, vertical tab, form feed and carriage return: the C-locale white
    // space.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

}  // namespace

std::wstring utf8ToWide(std::string_view utf8)
{
    std::wstring out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t c = 0;
        const std::size_t n = decodeOne(utf8, i, c);
        if (n == 0) {
            out += replacementCharacter;
            // Only one byte is skipped: E2 41 gives U+FFFD and then 'A'.
            ++i;
        } else {
            out += static_cast<wchar_t>(c);
            i += n;
        }
    }
    return out;
}

std::string wideToUtf8(const wchar_t *text)
{
    std::string out;
    if (!text)
        return out;
    for (; *text; ++text) {
        auto c = static_cast<char32_t>(*text);
        // text[1] is at worst the terminating zero, which is no low surrogate, so this read stays
        // in bounds.
        const auto next = static_cast<char32_t>(text[1]);
        if (c >= 0xD800 && c <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (next - 0xDC00);  // a pair sent as two references
            ++text;
        } else if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            c = replacementCharacter;
        }
        appendUtf8(out, c);
    }
    return out;
}

int leadingInteger(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && isSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Accumulation stops once past INT_MAX + 1, so value cannot overflow while the loop still
        // consumes the remaining digits; keeping INT_MAX + 1 lets "-2147483648" come out exact.
        if (value <= static_cast<long long>(INT_MAX) + 1)
            value = value * 10 + (text[i] - '0');
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

void copyTerminated(std::string_view text, char *buffer, std::size_t capacity)
{
    if (!buffer || capacity == 0)
        return;
    std::size_t length = text.size();
    if (length >= capacity) {
        length = capacity - 1;
        // When the cut falls inside a character, drop that character whole.
        std::size_t back = 0;
        // Walks back from text[length], the first byte left out: for "aé" (61 C3 A9) and capacity
        // 3, text[2] is a continuation and text[1] a lead, so length drops to 1 and only "a" is
        // copied.
        while (back < 3 && back < length && isContinuation(static_cast<unsigned char>(text[length - back])))
            ++back;
        if (back > 0 && static_cast<unsigned char>(text[length - back]) >= 0xC0)
            length -= back;
    }
    text.copy(buffer, length);
    buffer[length] = '\0';
}

}  // namespace velsms
