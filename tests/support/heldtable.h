#pragma once

#include "othercounter.h"

#include "shared/data/sessions/connection.h"

#include <QString>

#include <memory>

#include <sqlite3.h>

// Another counter holding a table of the shop, as its own save would: a read
// of it waits until the counter lets go (release()). On a file, a
// transaction begun exclusive on a connection of its own (the whole file
// waits); on a server, the table locked against every reader.
class HeldTable
{
public:
    HeldTable(const Db::Connection &db, const QString &address, const QString &table)
    {
        if (db.engine() == Dialect::Engine::Postgres) {
            m_counter = std::make_unique<OtherCounter>(address);
            const QByteArray lock = "lock table " + table.toUtf8() + " in access exclusive mode";
            m_held = m_counter->run("begin") && m_counter->run(lock.constData());
            return;
        }
        m_held = sqlite3_open_v2(db.databaseName().toUtf8().constData(), &m_file, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
                 && sqlite3_exec(m_file, "begin exclusive", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~HeldTable() { release(); }
    HeldTable(const HeldTable &) = delete;
    HeldTable &operator=(const HeldTable &) = delete;

    bool held() const { return m_held; }

    // Lets go: its transaction rolled back, its connection closed.
    void release()
    {
        m_counter.reset();
        if (m_file)
            sqlite3_close(m_file);
        m_file = nullptr;
        m_held = false;
    }

private:
    std::unique_ptr<OtherCounter> m_counter;
    sqlite3 *m_file = nullptr;
    bool m_held = false;
};
