#pragma once

#include "testserver.h"

#include "shared/data/sessions/dialect.h"

#include <QTest>

// The database engines a test program runs on: each a row of the program's
// global data, so that every test function runs on SQLite and on the
// PostgreSQL test server.
//   void initTestCase_data() { TestEngines::addRows(); }
//   void init() { TestEngines::skipUnavailable(); }
//   ... env.useDatabase(TestEngines::current()) ...
namespace TestEngines {

inline void addRows()
{
    QTest::addColumn<QString>("engine");
    QTest::newRow("sqlite") << QStringLiteral("sqlite");
    QTest::newRow("postgresql") << QStringLiteral("postgresql");
}

inline Dialect::Engine current()
{
    QFETCH_GLOBAL(QString, engine);
    return engine == QLatin1String("postgresql") ? Dialect::Engine::Postgres : Dialect::Engine::Sqlite;
}

inline bool onServer()
{
    return current() == Dialect::Engine::Postgres;
}

// From init(): the server's row of a test is skipped when no test server is
// set; true then, and init() has nothing more to prepare.
inline bool skipUnavailable()
{
    if (!onServer() || TestServer::available())
        return false;
    QTest::qSkip(qPrintable(TestServer::missing()), __FILE__, __LINE__);
    return true;
}

} // namespace TestEngines
