/*
 * Chains watches per thread: each new one becomes the innermost and gives the place back to the
 * one it hid when it ends, so the static calls reach only the newest. That watch keeps its first
 * failure and the locations of the sessions it saw lost.
 */
#include "shared/data/sessions/readwatch.h"

#include "shared/data/sessions/connection.h"
#include "shared/data/sessions/dbtrouble.h"
#include "shared/data/saves/result.h"

#include <QScopedValueRollback>

namespace Db {

namespace {

thread_local ReadWatch *innermost = nullptr;

} // namespace

ReadWatch::ReadWatch()
    : m_outer(innermost)
{
    innermost = this;
}

ReadWatch::~ReadWatch()
{
    innermost = m_outer;
}

void ReadWatch::note(const QString &failure)
{
    // Only the first failure is kept; later ones are dropped.
    if (m_failure.isEmpty())
        m_failure = failure;
}

void ReadWatch::readFailed(const Connection &db, const QSqlError &error)
{
    ReadWatch *watch = innermost;
    // m_noting makes the failures of the probes run while finding out why count for nothing, and
    // the rollback clears it on every way out.
    if (!watch || watch->failed() || watch->m_noting)
        return;
    // Why it failed is found out now, while it is as it was.
    const QScopedValueRollback<bool> noting(watch->m_noting, true);
    watch->note(readFailure(db, DbTrouble::said(error)));
}

void ReadWatch::openFailed(const QString &why)
{
    if (ReadWatch *watch = innermost; watch && !watch->m_noting)
        watch->note(Reason::readFailed() + QStringLiteral("：") + (why.isEmpty() ? Reason::noDatabase() : why));
}

bool ReadWatch::failedWith(const QString &failure)
{
    if (!innermost)
        return false;
    innermost->note(failure);
    return true;
}

void ReadWatch::lost(const QString &location)
{
    if (ReadWatch *watch = innermost)
        watch->m_lost.insert(location);
}

bool ReadWatch::gaveUp(const QString &location)
{
    return innermost && innermost->m_lost.contains(location);
}

} // namespace Db
