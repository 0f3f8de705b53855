/*
 * Each UnsureCommits puts itself over its thread's innermost one and puts that one back when
 * destroyed, so they nest and keep() fills only the latest.
 */
#include "shared/data/saves/unsurecommits.h"

namespace Db {

namespace {

thread_local UnsureCommits *innermost = nullptr;

} // namespace

UnsureCommits::UnsureCommits()
    : m_outer(innermost)
{
    innermost = this;
}

UnsureCommits::~UnsureCommits()
{
    innermost = m_outer;
}

bool UnsureCommits::keep(const UnsureCommit &commit)
{
    if (!innermost)
        return false;
    innermost->m_commits.append(commit);
    return true;
}

} // namespace Db
