/*
 * Builds the error once and keeps "number: description (source)" as UTF-8 bytes for what().
 */
#include "lineerror.h"

LineError::LineError(qint32 number, const QString &source, const QString &description)
    : m_number(number)
    , m_source(source)
    , m_description(description)
    , m_what(QStringLiteral("%1: %2 (%3)").arg(number).arg(description, source).toUtf8())
{
}
