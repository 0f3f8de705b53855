#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// A failure of the window chrome classes. They never show a message box: the
// caller gets an error number (0x80040000 combined with the code), a source
// ("<program>.WindowProc") and a description.
class ChromeError : public std::exception
{
public:
    enum Code {
        CantSubclass = 13081,
        AlreadyHandled = 13082,
        InvalidWindow = 13083,
        ExternalWindow = 13084,
        TooManyTimers = 13651,
        NoSystemTimer = 13652,
    };

    explicit ChromeError(Code code);

    Code code() const { return m_code; }
    // 0x80040000 | code, as a signed 32-bit number (13083 -> -2147208421).
    qint32 number() const;
    QString source() const;
    QString description() const;
    const char *what() const noexcept override { return m_what.constData(); }

    [[noreturn]] static void raise(Code code);

private:
    Code m_code;
    QByteArray m_what;
};
