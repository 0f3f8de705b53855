/*
 * Collects the content of one answer element as Unicode characters, reading bytes until the
 * element's own end tag or the end of the answer. Nested elements stay in the text: child tags are
 * copied and their depth counted, so only the matching end tag stops reading. Comments, processing
 * instructions and declarations are dropped, CDATA content is kept as it stands, and character and
 * predefined entity references are resolved. Bytes decode as UTF-8 unless latin1 is set, falling
 * back to one character per byte.
 */
#include "receivedtext.h"

#include <string_view>

namespace velsms {
namespace {

// Every value next() returns is compared against this, so each reading loop stops when the answer
// runs out.
constexpr int endOfAnswer = -1;
constexpr char32_t replacementCharacter = 0xFFFD;
constexpr char32_t lastCharacter = 0x10FFFF;

struct Entity
{
    std::string_view name;
    char32_t character;
};

constexpr Entity predefinedEntities[] = {
    {"lt", U'<'}, {"gt", U'>'}, {"amp", U'&'}, {"quot", U'"'}, {"apos", U'\''},
};

// Longer names are no entity we know; scanning stops there.
constexpr std::size_t longestEntityName = 8;

bool isAsciiLetter(int c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isAsciiDigit(int c)
{
    return c >= '0' && c <= '9';
}

// The value of a digit in base 10 or 16, or -1.
int digitValue(int c, int base)
{
    if (isAsciiDigit(c))
        return c - '0';
    if (base == 16 && c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool startsName(int c)
{
    // Bytes from 0x80 up also start a name, so a tag named in non-ASCII text is still copied as a
    // tag.
    return isAsciiLetter(c) || c == '_' || c == ':' || c >= 0x80;
}

class ContentReader
{
public:
    ContentReader(AnswerBytes &bytes, bool latin1) : bytes_(bytes), latin1_(latin1) {}

    ElementContent read()
    {
        ElementContent content;
        for (int c; (c = bytes_.next()) != endOfAnswer;) {
            if (c == '<') {
                // Reading stops only at the end tag at depth zero; nested end tags are copied into
                // the text.
                if (markupReachesEndTag()) {
                    content.complete = true;
                    break;
                }
            } else if (c == '&') {
                reference();
            } else {
                character(c);
            }
        }
        content.characters = std::move(out_);
        return content;
    }

private:
    // After '<'.  True at the element's own end tag.
    bool markupReachesEndTag()
    {
        const int c = bytes_.next();
        if (c == '/') {
            if (depth_ == 0)
                return true;
            --depth_;
            out_ += U"</";
            copyTag();
            return false;
        }
        if (c == '!') {
            declaration();
            return false;
        }
        if (c == '?') {
            skipPast("?>");
            return false;
        }
        out_ += U'<';
        if (c == endOfAnswer)
            return false;
        // The byte after '<' is read again: by copyTag when it starts a name, otherwise by the
        // main loop as text, so "a < b" keeps its space.
        bytes_.putBack();
        // For <b>x</b> depth_ rises to 1, so the following </b> is copied and brings it back to 0
        // instead of ending the content. A self-closing <br/> leaves depth_ alone.
        if (startsName(c) && !copyTag())
            ++depth_;
        // Anything else after '<' is plain text.
        return false;
    }

    // The rest of a tag, copied up to and with its '>'.  True when it closes
    // itself ("/>").
    bool copyTag()
    {
        // quote holds the open quote byte, so '>' and '/' inside an attribute value neither end
        // the tag nor mark it self-closing.
        int quote = 0;
        bool slash = false;
        for (int c; (c = bytes_.next()) != endOfAnswer;) {
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                out_ += U'>';
                return slash;
            }
            // slash is true only right after an unquoted '/', so <br/> returns true while <a
            // x="1/"> returns false.
            slash = !quote && c == '/';
            if (c == '&')
                reference();
            else
                character(c);
        }
        return false;
    }

    // After "<!": a comment, a CDATA section or a declaration.
    void declaration()
    {
        const int c = bytes_.next();
        if (c == '[') {
            cdata();
            return;
        }
        if (c == '-') {
            const int d = bytes_.next();
            if (d == '-') {
                skipPast("-->");
                return;
            }
            if (d != endOfAnswer)
                bytes_.putBack();
        } else if (c != endOfAnswer) {
            bytes_.putBack();
        }
        skipDeclaration();
    }

    // After "<![": the section's name up to '[', then its content as it
    // stands up to "]]>".
    void cdata()
    {
        int c;
        while ((c = bytes_.next()) != endOfAnswer && c != '[') {
        }
        int brackets = 0;
        while ((c = bytes_.next()) != endOfAnswer) {
            // Bytes are copied as they come, so when '>' follows two or more ']' the last two
            // copied ']' are removed: "a]]>" leaves just "a".
            if (c == '>' && brackets >= 2) {
                out_.resize(out_.size() - 2);
                return;
            }
            brackets = c == ']' ? brackets + 1 : 0;
            character(c);
        }
    }

    // A declaration such as <!DOCTYPE ...>, with any brackets nested in it.
    void skipDeclaration()
    {
        int open = 1;
        for (int c; (c = bytes_.next()) != endOfAnswer;) {
            if (c == '<')
                ++open;
            else if (c == '>' && --open == 0)
                return;
        }
    }

    void skipPast(std::string_view end)
    {
        std::string tail;
        for (int c; (c = bytes_.next()) != endOfAnswer;) {
            tail += static_cast<char>(c);
            if (tail.size() > end.size())
                tail.erase(0, 1);
            if (tail == end)
                return;
        }
    }

    // After '&'.
    void reference()
    {
        std::string raw = "&";
        int c = bytes_.next();
        if (c == '#') {
            raw += '#';
            numericReference(raw);
            return;
        }
        // raw starts with '&', so at most longestEntityName name bytes are collected before the
        // size test stops the scan.
        while ((isAsciiLetter(c) || isAsciiDigit(c)) && raw.size() <= longestEntityName) {
            raw += static_cast<char>(c);
            c = bytes_.next();
        }
        if (c == ';') {
            for (const Entity &entity : predefinedEntities) {
                if (entity.name == std::string_view(raw).substr(1)) {
                    out_ += entity.character;
                    return;
                }
            }
            // A well-formed but unknown reference such as &nbsp; stays as written, semicolon
            // included.
            raw += ';';
            keep(raw);
            return;
        }
        // In "a & b" the scan stops at the space: the '&' is kept and the space is read again as
        // text.
        keepBefore(raw, c);
    }

    // After "&#".
    void numericReference(std::string &raw)
    {
        int c = bytes_.next();
        int base = 10;
        if (c == 'x' || c == 'X') {
            raw += static_cast<char>(c);
            base = 16;
            c = bytes_.next();
        }
        char32_t value = 0;
        bool digits = false;
        for (int d; (d = digitValue(c, base)) >= 0; c = bytes_.next()) {
            raw += static_cast<char>(c);
            digits = true;
            // Capping growth here keeps a long run such as &#99999999999; above lastCharacter
            // without wrapping, so it becomes the replacement character.
            if (value <= lastCharacter)  // beyond it the value no longer matters
                value = value * static_cast<char32_t>(base) + static_cast<char32_t>(d);
        }
        if (digits && c == ';') {
            out_ += value == 0 || value > lastCharacter ? replacementCharacter : value;
            return;
        }
        // Without digits or a closing ';', as in "&#x;", the collected bytes stay as text and the
        // stopping byte is read again.
        keepBefore(raw, c);
    }

    // What looked like a reference and is none stays as it stands.
    void keep(const std::string &raw)
    {
        for (char c : raw)
            out_ += static_cast<char32_t>(static_cast<unsigned char>(c));
    }

    // ... and the byte that ended it is read again as text.
    void keepBefore(const std::string &raw, int stop)
    {
        keep(raw);
        if (stop != endOfAnswer)
            bytes_.putBack();
    }

    // One character whose first byte is `first`.
    void character(int first)
    {
        if (first == 0) {
            out_ += replacementCharacter;  // would end the text early
            return;
        }
        if (first < 0x80 || latin1_) {
            out_ += static_cast<char32_t>(first);
            return;
        }
        int length;
        char32_t value;
        char32_t minimum;
        // 0xC0 and 0xC1 could only begin overlong two-byte forms, and 0xF5 upwards only values
        // beyond lastCharacter, so these fall through as single bytes.
        if (first >= 0xC2 && first <= 0xDF) {
            length = 2;
            value = first & 0x1F;
            minimum = 0x80;
        } else if ((first & 0xF0) == 0xE0) {
            length = 3;
            value = first & 0x0F;
            minimum = 0x800;
        } else if (first >= 0xF0 && first <= 0xF4) {
            length = 4;
            value = first & 0x07;
            minimum = 0x10000;
        } else {
            out_ += static_cast<char32_t>(first);
            return;
        }
        int sequence[4] = {first};
        int n = 1;
        while (n < length) {
            const int c = bytes_.next();
            // A byte that is not a continuation ends the sequence early and is put back: C3 41
            // yields U+00C3 then 'A'.
            if (c == endOfAnswer || (c & 0xC0) != 0x80) {
                if (c != endOfAnswer)
                    bytes_.putBack();
                break;
            }
            value = (value << 6) | static_cast<char32_t>(c & 0x3F);
            sequence[n++] = c;
        }
        // Overlong forms, values past lastCharacter and surrogates are rejected. E0 80 80 decodes
        // to 0, which is below 0x800, so its three bytes are kept one by one.
        if (n == length && value >= minimum && value <= lastCharacter && (value < 0xD800 || value > 0xDFFF)) {
            out_ += value;
            return;
        }
        for (int i = 0; i < n; ++i)  // no UTF-8 after all: ISO 8859-1 bytes
            out_ += static_cast<char32_t>(sequence[i]);
    }

    AnswerBytes &bytes_;
    const bool latin1_;
    std::u32string out_;
    int depth_ = 0;  // nested elements open
};

}  // namespace

ElementContent readElementContent(AnswerBytes &bytes, bool latin1)
{
    return ContentReader(bytes, latin1).read();
}

}  // namespace velsms
