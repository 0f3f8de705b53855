#pragma once

#include <QByteArray>
#include <QVariant>

// How a value goes into a statement, the same on both engines: the program's
// one set of binding rules. No value, a null text, null bytes and a date
// that is no date are NULL; a truth value is 1 or 0; dates and times are ISO
// texts (yyyy-MM-dd, HH:mm:ss, yyyy-MM-dd HH:mm:ss); bytes are a text in
// UTF-8 (no column holds anything else), and bytes that are no such text are
// refused rather than stored as one engine or the other would change them;
// every other value is its text.
struct BoundValue
{
    enum class Kind { Null, Integer, Real, Text };
    Kind kind = Kind::Null;
    qint64 integer = 0;
    double real = 0;
    QByteArray bytes; // a text in UTF-8
    bool validText = true; // false: bytes that are no UTF-8 text

    static BoundValue of(const QVariant &value);
};
