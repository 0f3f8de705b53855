// Conversions between the program's texts (UTF-8) and the wide texts of the
// gateway messages, and the C-style number reading the exports rely on.
#pragma once

#include <string>
#include <string_view>

namespace velsms {

// UTF-8 to Unicode characters; each byte that starts no valid sequence
// becomes U+FFFD.
std::wstring utf8ToWide(std::string_view utf8);

// Unicode characters to UTF-8.  A surrogate pair (a service may send one as
// two references) joins into its character; any other value that is no
// character becomes U+FFFD.  A null pointer gives the empty text.
std::string wideToUtf8(const wchar_t *text);

// The number at the start of a text, read like atol(): leading white space, an
// optional sign, decimal digits up to the first other character; no digits
// give 0.  Values beyond 32 bits stop at the nearest limit.
int leadingInteger(std::string_view text);

// Copies text and its terminating zero into a buffer of `capacity` bytes,
// cutting a longer text at the last whole UTF-8 character that fits.
void copyTerminated(std::string_view text, char *buffer, std::size_t capacity);

}  // namespace velsms
