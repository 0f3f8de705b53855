/*
 * Writes request texts as XML character data and reads integer element text. Both escapers send
 * each byte or code point through appendEscaped, so narrow and wide text share one set of rules;
 * parseIntegerText returns no value rather than a partial number.
 */
#include "xmltext.h"

#include <climits>

namespace velsms {
namespace {

// Appends the written form of one character (byte or code point).
void appendEscaped(std::string &out, unsigned long c)
{
    switch (c) {
    case '&': out += "&amp;"; return;
    case '<': out += "&lt;"; return;
    case '>': out += "&gt;"; return;
    // Line ends go out as references so an XML parser's line-end normalisation keeps CR and LF as
    // sent.
    case '\r': out += "&#xD;"; return;
    case '\n': out += "&#xA;"; return;
    default: break;
    }
    if (c < 128) {
        out += static_cast<char>(c);
        return;
    }
    // For example é (233) becomes "&#233;" and U+1F600 becomes "&#128512;".
    out += "&#";
    out += std::to_string(c);
    out += ';';
}

bool isTrimmed(char c)
{
    return static_cast<unsigned char>(c) <= 0x20;
}

}  // namespace

std::string escapeNarrowText(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes)
        appendEscaped(out, static_cast<unsigned char>(c));
    return out;
}

std::string escapeWideText(std::wstring_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned long>(text[i]);
        // 0 past the end matches no low surrogate, so a trailing high surrogate goes out as
        // U+FFFD.
        const unsigned long next = i + 1 < text.size() ? static_cast<unsigned long>(text[i + 1]) : 0;
        if (c >= 0xD800 && c <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (next - 0xDC00);
            ++i;
        } else if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
            c = 0xFFFD;  // a reference to it would not be XML
        }
        appendEscaped(out, c);
    }
    return out;
}

std::optional<int> parseIntegerText(std::string_view text)
{
    while (!text.empty() && isTrimmed(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isTrimmed(text.back()))
        text.remove_suffix(1);
    if (text.empty())
        return 0;

    bool negative = false;
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // A lone sign has no value.
    if (text.empty())
        return std::nullopt;

    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
        // Checked after each digit, so value stays small; INT_MAX + 1 is allowed so that
        // "-2147483648" parses.
        if (value > static_cast<long long>(INT_MAX) + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value < INT_MIN || value > INT_MAX)
        return std::nullopt;
    return static_cast<int>(value);
}

}  // namespace velsms
