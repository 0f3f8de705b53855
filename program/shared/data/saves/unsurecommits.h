#pragma once

#include <QList>
#include <QString>

namespace Db {

// A transaction whose COMMIT went out on a server and whose answer was lost,
// and whose outcome could not be found out at once: where its database is
// (the server's address), the key it wrote (see CommitKeys), and why the
// answer was lost. Db::findOut() finds out later.
struct UnsureCommit
{
    QString where;
    QString key;
    QString reason;
};

// Takes the commits of one save whose outcome is unknown, for a window that
// finds out later (see UnsureSave). While one is alive on a thread, a commit
// there whose outcome is unknown is kept here, and the save goes on as after
// a commit (Result::unknown tells it so), so that what it would show on
// success is there once the commit is found stored. Without one, such a
// commit fails with the reason, as one that stored nothing.
class UnsureCommits
{
public:
    UnsureCommits();
    ~UnsureCommits();
    UnsureCommits(const UnsureCommits &) = delete;
    UnsureCommits &operator=(const UnsureCommits &) = delete;

    const QList<UnsureCommit> &commits() const { return m_commits; }

    // Keeps `commit` in the innermost one of this thread; false when none is alive.
    static bool keep(const UnsureCommit &commit);

private:
    QList<UnsureCommit> m_commits;
    UnsureCommits *m_outer;
};

} // namespace Db
