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

// What is shown and logged for a caller whose number did not come: he
// withheld it ("号码未显示"), or the exchange could not give it ("号码不可用").
QString withheld();
QString unavailable();

// Whether a caller ID names a number: it holds a digit. Words saying why
// none came, and nothing at all, match no member and are no number to keep.
bool isNumber(const QString &callerId);

} // namespace CallerNumber
