#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// An error the line object or the timed wait raises to its caller, as a
// number with its source and description: a line number outside the lines
// (380, an invalid property value) and a wait started inside itself
// (0x800403E9). Every other failure is a false result and LastError.
class LineError : public std::exception
{
public:
    static constexpr qint32 InvalidPropertyValue = 380;
    // The base of application-defined object errors plus 1001.
    static constexpr qint32 NotReentrant = qint32(0x800403E9u);

    LineError(qint32 number, const QString &source, const QString &description);

    qint32 number() const { return m_number; }
    QString source() const { return m_source; }
    QString description() const { return m_description; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    qint32 m_number;
    QString m_source;
    QString m_description;
    QByteArray m_what;
};
