/*
 * Puts a generated shop file onto a PostgreSQL server and removes it again. make() recreates an
 * empty database through the maintenance connection, copies the file's main tables into it with
 * the program's DatabaseCopy, and runs vacuum analyze on the copy. On any failure it drops what it
 * made and returns an empty address. durable() reads the server's fsync and synchronous_commit
 * settings, and setting() gives the name the tables print for the result.
 */
#include "servershop.h"

#include "shared/data/sessions/database.h"
#include "shared/data/schema/databasecopy.h"
#include "shared/data/sessions/serveraddress.h"

#include <QElapsedTimer>
#include <QSqlError>

#include <cstdio>

namespace ServerShop {

namespace {

// Runs a statement that makes, drops or maintains something; false, with the
// reason in `error`, when it fails.
bool run(const Db::Connection &db, const QString &sql, QString *error)
{
    // `error` may be null: drop() passes null and ignores a failure.
    Db::Query q(db);
    if (q.exec(sql))
        return true;
    if (error)
        *error = sql + QStringLiteral(": ") + q.lastError().text();
    return false;
}

QString quoted(const QString &name)
{
    // Double quotes keep the name's case and allow characters that an unquoted identifier cannot
    // hold.
    return QLatin1Char('"') + name + QLatin1Char('"');
}

} // namespace

QString make(const QString &admin, const QString &file, const QString &name, QString *error)
{
    auto address = ServerAddress::parse(admin);
    if (!address) {
        *error = QStringLiteral("not a server address: %1").arg(admin);
        return {};
    }
    {
        // The maintenance connection lives only in this block, so it is gone before the copy
        // starts. `with (force)` ends other sessions on an old database of the same name, so a
        // rerun replaces it.
        const Db::Connection server = Db::open(admin, {}, Db::Create::Never, error);
        if (!server.isValid()
            || !run(server, QStringLiteral("drop database if exists %1 with (force)").arg(quoted(name)), error)
            || !run(server, QStringLiteral("create database %1").arg(quoted(name)), error))
            return {};
    }
    // The new database's address is the admin address with only the database name replaced.
    address->database = name;
    const QString target = address->text();
    bool ok = false;
    {
        const Db::Connection source = Db::open(file, Schema::mainTables(), Db::Create::Never, error);
        const Db::Connection copy = Db::open(target, Schema::mainTables(), Db::Create::Never, error);
        if (source.isValid() && copy.isValid()) {
            QElapsedTimer clock;
            clock.start();
            qint64 shown = 0;
            const DatabaseCopy::Copied copied =
                DatabaseCopy::copy(source, copy, Schema::mainTables(), [&](qint64 rows) {
                    if (clock.elapsed() - shown >= 10000) {
                        shown = clock.elapsed();
                        std::fprintf(stderr, "  %lld rows copied\n", static_cast<long long>(rows));
                    }
                    return true;
                });
            if (!copied.result) {
                *error = copied.result.error;
            } else {
                std::fprintf(stderr, "  %lld rows copied in %.1f s\n", static_cast<long long>(copied.totalRows()),
                             clock.elapsed() / 1000.0);
                // Vacuum analyze gathers the planner statistics now, before any timed query runs
                // against the copy.
                ok = run(copy, QStringLiteral("vacuum analyze"), error);
            }
        }
    }
    // Closes the program's connection to the source file, opened for the copy, whether or not the
    // copy succeeded.
    Db::close(file);
    if (!ok) {
        // drop() closes the connection to the partly filled copy before dropping it.
        drop(admin, target);
        return {};
    }
    return target;
}

void drop(const QString &admin, const QString &address)
{
    const auto parsed = ServerAddress::parse(address);
    // An address that does not parse names no server database, so there is nothing to drop.
    if (!parsed)
        return;
    // The program's own connection to the database is closed first, and only then is the drop sent
    // through the maintenance database.
    Db::close(address);
    const Db::Connection server = Db::open(admin, {}, Db::Create::Never);
    if (server.isValid())
        run(server, QStringLiteral("drop database if exists %1 with (force)").arg(quoted(parsed->database)), nullptr);
}

bool durable(const Db::Connection &db)
{
    // Both settings are joined into one string, so only fsync on together with synchronous_commit
    // on counts as durable; a failed query yields an empty string and false.
    return Db::scalar(db, {QStringLiteral("select current_setting('fsync') || ' ' || current_setting('synchronous_commit')"), {}})
               .value_or(QVariant())
               .toString()
           == QLatin1String("on on");
}

QString setting(bool durable)
{
    return durable ? QStringLiteral("durable") : QStringLiteral("fsync off");
}

} // namespace ServerShop
