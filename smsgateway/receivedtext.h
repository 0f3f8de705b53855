// How the content of a received text element is read: the answer's bytes from
// after the start tag up to the element's own end tag, free of the SOAP
// runtime.  The runtime's own reader takes at most seven characters after an
// ampersand, so it cannot decode a reference such as "&#128512;".
#pragma once

#include <string>

namespace velsms {

// The answer's bytes, one at a time.
class AnswerBytes
{
public:
    virtual ~AnswerBytes() = default;
    // The next byte (0-255), or -1 once the answer has ended.
    virtual int next() = 0;
    // Makes the byte that next() returned last come again.
    virtual void putBack() = 0;
};

struct ElementContent
{
    std::u32string characters;
    // The element's end tag was reached: its "</" has been read, its name not.
    // Otherwise the answer ended first.
    bool complete = false;
};

// Reads the content of the element whose start tag was just read:
// - character references (decimal or hexadecimal, any number of digits) and
//   the five predefined entities are decoded; a reference to U+0000 or to a
//   value beyond U+10FFFF gives U+FFFD;
// - whatever is no well-formed reference (no digits, no semicolon, an
//   unknown entity name) stays in the text as it stands;
// - nested elements stay as literal markup, CDATA sections as their content;
//   comments and processing instructions are dropped;
// - bytes are UTF-8 (or ISO 8859-1 when `latin1`); a byte that starts no
//   valid UTF-8 sequence is taken as its ISO 8859-1 character.
ElementContent readElementContent(AnswerBytes &bytes, bool latin1);

}  // namespace velsms
