#pragma once

#include <QString>

// What an incoming caller-ID text becomes before it is logged and looked up.
namespace CallerNumber {

// Every ASCII digit of `text`, in order; separators, letters and the NUL
// characters the box pads its buffer with are dropped.
QString digitsOnly(const QString &text);

// `number` without its first character when that character is the
// outside-line digit; an empty or longer setting never matches.
QString withoutOutsideLine(const QString &number, const QString &outsideLineDigit);

// Numbers this short are line noise, internal extensions or nothing at all:
// they are neither logged nor looked up.
bool isTooShort(const QString &number);

} // namespace CallerNumber
