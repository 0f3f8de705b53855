#pragma once

#include "rawdatabase.h"

#include <QString>
#include <memory>

// A generated shop made ready for a run: its file copied into a folder of
// the run, and for a server copied on into a database of its own there; what
// the program opens, and a raw connection to the same database.
class RunShop
{
public:
    RunShop() = default;
    ~RunShop();
    RunShop(const RunShop &) = delete;
    RunShop &operator=(const RunShop &) = delete;

    // Copies the generated file `shop` into `home` (home/clcrm/clcrm.db) and,
    // when `server` (a superuser's address of the maintenance database) is
    // given, into the database `name` on it. False, with the reason in
    // `error`, when it cannot.
    bool make(const QString &shop, const QString &home, const QString &server, const QString &name, QString *error);
    // Drops the server's copy and removes the folder; done when it goes.
    void remove();

    const QString &file() const { return m_file; }
    // What the program's connection string names: the file, or the database
    // on the server.
    const QString &connection() const { return m_connection; }
    RawDatabase *raw() const { return m_raw.get(); }
    // The engine, for a table's heading.
    const QString &engine() const { return m_engine; }

private:
    QString m_home;
    QString m_server;
    QString m_file;
    QString m_connection;
    std::unique_ptr<RawDatabase> m_raw;
    QString m_engine;
};
