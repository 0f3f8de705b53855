/*
 * Gives the default runTogether(), which runs statements one by one through run(), and builds the
 * errors sessions report for a lost connection and for bytes that are not UTF-8 text.
 */
#include "shared/data/sessions/session.h"

#include "shared/data/sessions/boundvalue.h"

namespace Db {

QList<Outcome> Session::runTogether(const QList<BoundSql> &statements, const QList<RowSink *> &sinks)
{
    QList<Outcome> out;
    for (const BoundSql &sql : statements) {
        // sinks.value() gives null past the end of sinks, so a shorter list leaves the later
        // statements without a sink.
        out << run(sql, sinks.value(out.size()));
        if (!out.back().ok())
            break;
    }
    return out;
}

QSqlError lostError(const QString &text)
{
    // SQLSTATE 08006: connection failure.
    return QSqlError(QString(), text.simplified(), QSqlError::ConnectionError, QStringLiteral("08006"));
}

QSqlError refusedValue(const QVariant &value, int position)
{
    if (value.typeId() != QMetaType::QByteArray || BoundValue::of(value).validText)
        return {};
    // SQLSTATE 22021: character not in repertoire.
    return QSqlError(QString(), QStringLiteral("value %1 is not valid UTF-8 text").arg(position), QSqlError::StatementError,
                     QStringLiteral("22021"));
}

} // namespace Db
