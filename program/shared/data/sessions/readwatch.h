#pragma once

#include <QSet>
#include <QString>

class QSqlError;

namespace Db {

class Connection;

// Watches the reads of the calling thread while it lives: the first that
// failed, and why, as a window says it ("读取数据失败：…"). A database that
// could not be opened counts as a read that failed. Only the innermost watch
// of a thread sees them: a window made while another opens has its own.
//
// While one watches, a server whose connection was lost is not asked again:
// the reads after it fail at once, so that an opening waits for a server
// that stopped answering once, not once a read.
class ReadWatch
{
public:
    ReadWatch();
    ~ReadWatch();
    ReadWatch(const ReadWatch &) = delete;
    ReadWatch &operator=(const ReadWatch &) = delete;

    bool failed() const { return !m_failure.isEmpty(); }
    // "读取数据失败：" and why; empty while nothing failed.
    QString failure() const { return m_failure; }

    // What the data layer tells the innermost watch: a statement that reads
    // failed on `db` with `error`; a database could not be opened (`why`, as
    // Db::open says it); the session with `location` was lost.
    static void readFailed(const Connection &db, const QSqlError &error);
    static void openFailed(const QString &why);
    // A read failed in a way no statement shows (`failure` says it, as a
    // window does); false when no watch took it.
    static bool failedWith(const QString &failure);
    static void lost(const QString &location);
    // Whether the innermost watch saw the session with `location` lost.
    static bool gaveUp(const QString &location);

private:
    void note(const QString &failure);

    QString m_failure;
    QSet<QString> m_lost;
    bool m_noting = false; // finding out why: the probes it runs are no reads of the window's
    ReadWatch *m_outer;
};

} // namespace Db
