#pragma once

#include <QString>

// The outcome of a member-care dialog's input checks: passed, or stopped with
// the message of the first check that failed. Input errors are plain boxes
// with the program's title; a missing right is a critical box with its own
// title.
struct CareCheck
{
    QString message; // empty: passed
    QString criticalTitle; // empty: a plain box

    bool passed() const { return message.isEmpty(); }

    static CareCheck pass() { return {}; }
    static CareCheck stop(const QString &message) { return {message, {}}; }
    static CareCheck noRight(const QString &message) { return {message, QStringLiteral("修改资料")}; }
};
