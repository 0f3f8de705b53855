/*
 * Picks one engine's texts from a connection, from an engine, or from the setting in use without
 * opening it, and builds the two texts that are the same on both engines.
 */
#include "shared/data/sessions/dialect.h"

#include "shared/data/sessions/connection.h"
#include "shared/data/sessions/database.h"

const Dialect &Dialect::of(const Db::Connection &db)
{
    return of(db.engine());
}

const Dialect &Dialect::of(Engine engine)
{
    switch (engine) {
    case Engine::Sqlite: return sqlite();
    case Engine::Postgres: return server();
    }
    Q_UNREACHABLE();
    return sqlite();
}

const Dialect &Dialect::inUse()
{
    return of(Db::inUseIsOnServer() ? Engine::Postgres : Engine::Sqlite);
}

QString Dialect::name(const QString &name)
{
    // Quotes the lower-cased name as written, so HY_ID becomes "hy_id" on both engines.
    return QLatin1Char('"') + name.toLower() + QLatin1Char('"');
}

QString Dialect::nameKey(const QString &expr) const
{
    return QStringLiteral("trim(%1)").arg(foldKey(expr));
}
