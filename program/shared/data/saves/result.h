#pragma once

#include <QString>

// The outcome of a write: done (with the key the database gave a new row),
// failed with a reason in Chinese that the window shows after "保存失败：",
// or unknown: a server's answer to the commit was lost and whether it stored
// anything is yet to be found out (see Db::UnsureCommits).
struct Result
{
    QString error;
    qint64 newId = 0;
    // The outcome is unknown. Taken by Db::UnsureCommits, the save goes on
    // as after a commit (error empty); else it is a failure with the reason.
    bool unknown = false;

    bool ok() const { return error.isEmpty(); }
    explicit operator bool() const { return ok(); }

    static Result done(qint64 newId = 0) { return {QString(), newId}; }
    // A fixed reason for the kind of failure, then what the database or the
    // system said, when anything. A detail that is already a failure with
    // the same reason is taken as it is, so that no reason is said twice.
    static Result failed(const QString &reason, const QString &detail = QString())
    {
        const QString d = detail.trimmed();
        if (d.isEmpty())
            return {reason, 0};
        if (d.startsWith(reason))
            return {d, 0};
        return {reason + QStringLiteral("（") + d + QStringLiteral("）"), 0};
    }
    // A commit whose outcome is unknown: with `failure` (its reason) when
    // nothing takes it, else going on as done.
    static Result unknownOutcome(const Result &failure, bool taken)
    {
        Result r = taken ? done() : failure;
        r.unknown = true;
        return r;
    }
};

// The fixed reasons, one per kind of failure.
namespace Reason {
inline QString noDatabase() { return QStringLiteral("数据库无法打开"); }
inline QString readFailed() { return QStringLiteral("读取数据失败"); }
inline QString writeFailed() { return QStringLiteral("数据库拒绝写入"); }
inline QString noTransaction() { return QStringLiteral("无法开始事务"); }
inline QString commitFailed() { return QStringLiteral("提交数据失败"); }
inline QString recordGone() { return QStringLiteral("记录已不存在，可能已被删除"); }
// Another workstation held what the save needed, and kept it after retries.
inline QString busy() { return QStringLiteral("其他工作站正在使用同一数据，请稍后再试"); }
inline QString noFolder() { return QStringLiteral("无法创建文件夹"); }
// The disk (or the server's) has no room left: nothing more can be written.
inline QString diskFull() { return QStringLiteral("磁盘已满，数据没有写入，请腾出磁盘空间后再试"); }
} // namespace Reason
