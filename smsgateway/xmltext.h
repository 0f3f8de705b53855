// How request texts are written and integer results read: plain functions,
// free of the SOAP runtime.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velsms {

// 8-bit text, byte by byte: markup characters and line ends as references,
// every byte of 128 or more as a decimal reference of its value.  The service
// thus sees each such byte as the ISO 8859-1 character of that code.
std::string escapeNarrowText(std::string_view bytes);

// Wide text, character by character, by the same rules: every character of
// 128 or more becomes a decimal reference of its code point, so a character
// beyond U+FFFF is one reference.  A surrogate pair is joined into its
// character; a lone surrogate, or a value beyond U+10FFFF, goes out as U+FFFD.
std::string escapeWideText(std::wstring_view text);

// An integer element's text: blanks and control characters trimmed at both
// ends, then a base-10 number with an optional sign.  Empty text reads as 0;
// anything else, or a number outside 32 bits, has no value.
std::optional<int> parseIntegerText(std::string_view text);

}  // namespace velsms
