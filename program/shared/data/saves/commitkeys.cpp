#include "shared/data/saves/commitkeys.h"

#include "shared/data/sessions/session.h"

#include <QUuid>

namespace CommitKeys {

namespace {

// What the server says when a key is written twice.
const QLatin1String uniqueViolation("23505");

// Waits, on the server, up to two seconds for the process named by the
// session's setting clhy.former_process (bound there first: a block takes no
// parameters) to end, then ends it and waits as long again; fails when it is
// still there.
const QString endOf = QStringLiteral(
    "do $$ declare process int := pg_catalog.current_setting('clhy.former_process')::int; gone boolean := false; begin"
    " for round in 1..2 loop"
    "  for i in 1..40 loop"
    "   perform pg_catalog.pg_stat_clear_snapshot();"
    "   gone := not exists (select 1 from pg_catalog.pg_stat_activity where pid = process);"
    "   exit when gone;"
    "   perform pg_catalog.pg_sleep(0.05);"
    "  end loop;"
    "  exit when gone;"
    "  begin perform pg_catalog.pg_terminate_backend(process); exception when others then null; end;"
    " end loop;"
    " if not gone then raise exception 'the session of process % has not ended', process; end if;"
    " end $$");

} // namespace

QString make()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString tableSql()
{
    return QStringLiteral("create table commitkeys (commitkey text primary key, made timestamp not null default localtimestamp)");
}

BoundSql madeWhereMissing()
{
    // Asked first: a role without the right is refused even where the table
    // is there, which would end the transaction it runs in.
    return {QStringLiteral("do $$ begin"
                           " if to_regclass('commitkeys') is null"
                           " and has_schema_privilege(current_schema(), 'CREATE') then %1; end if;"
                           " end $$")
                .arg(tableSql()),
            {}};
}

bool prepare(Db::Session &session)
{
    // Two counters making it at once: one of them is refused, and finds it there.
    session.run(madeWhereMissing());
    const Db::Outcome there = session.run({QStringLiteral("select 1 from commitkeys limit 1"), {}});
    if (!there.ok())
        return false;
    // A window asks about its save until its next 保存, the same day as a rule.
    session.run({QStringLiteral("delete from commitkeys where made < localtimestamp - interval '30 days'"), {}});
    return true;
}

BoundSql written(const QString &key)
{
    return {QStringLiteral("insert into commitkeys (commitkey) values (?)"), {key}};
}

Db::Stored ask(Db::Session &session, const QString &key, QSqlError *why, qint64 formerProcess)
{
    if (formerProcess > 0) {
        const QList<Db::Outcome> ended = session.runTogether(
            {{QStringLiteral("select pg_catalog.set_config('clhy.former_process', ?, false)"), {QString::number(formerProcess)}},
             {endOf, {}}});
        if (ended.size() != 2 || !ended.constLast().ok()) {
            if (why)
                *why = ended.isEmpty() ? QSqlError() : ended.constLast().error;
            return Db::Stored::Unknown;
        }
    }
    // Writing the key again, and keeping nothing: a key written by a
    // transaction still open makes the server wait for its end; then it is
    // refused if that transaction was stored, and taken if not.
    Db::Outcome out = session.run({QStringLiteral("BEGIN"), {}});
    if (out.ok())
        out = session.run(written(key));
    const bool taken = out.ok();
    const bool refused = !taken && out.error.nativeErrorCode() == uniqueViolation;
    if (!session.isLost())
        session.run({QStringLiteral("ROLLBACK"), {}});
    if (taken)
        return Db::Stored::No;
    if (refused)
        return Db::Stored::Yes;
    if (why)
        *why = out.error;
    return Db::Stored::Unknown;
}

} // namespace CommitKeys
