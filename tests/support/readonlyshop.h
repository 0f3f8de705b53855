#pragma once

#include "testengines.h"
#include "testenvironment.h"

#include "shared/data/sessions/connection.h"

#include <functional>
#include <memory>

// One shop on each engine for a test whose cases only read it: made and
// filled on the first case of the engine's rows, kept for the others.
//   void initTestCase_data() { TestEngines::addRows(); }
//   void init() { shop.open(fill); }
//   void cleanupTestCase() { shop.close(); }
class ReadOnlyShop
{
public:
    // From init(): the current engine's shop, the database in use. Nothing
    // to do when the engine's rows are skipped.
    void open(const std::function<void(Db::Connection)> &fill)
    {
        if (TestEngines::skipUnavailable() || (m_env && m_engine == TestEngines::current()))
            return;
        close();
        m_engine = TestEngines::current();
        m_env = std::make_unique<TestEnvironment>();
        m_db = m_env->useDatabase(m_engine);
        fill(m_db);
    }
    void close()
    {
        m_db = Db::Connection();
        m_env.reset();
    }
    Db::Connection db() const { return m_db; }

private:
    std::unique_ptr<TestEnvironment> m_env;
    Db::Connection m_db;
    Dialect::Engine m_engine = Dialect::Engine::Sqlite;
};
