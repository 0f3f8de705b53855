#include "loginservice.h"

#include "recordingpurge.h"

#include "shared/data/appstate.h"
#include "shared/data/database.h"
#include "shared/data/drivesettings.h"
#include "shared/data/passwords.h"
#include "shared/data/folders.h"
#include "shared/data/rights.h"
#include "shared/data/serveraddress.h"

#include <QDir>
#include <QSqlQuery>

namespace Login {

Location locateDatabase()
{
    Location where{DataFolder::localDatabase(), {}};
    const auto local = DriveInfo::settings(Db::local());
    if (!local)
        return where;
    if (local->workModel == QLatin1String("1"))
        where.databasePath = ServerAddress::looksLikeOne(local->workPath) ? serverDatabase(local->workPath)
                                                                          : shareDatabase(local->workPath);
    where.delRecDay = local->delRecDay;
    return where;
}

QString shareDatabase(const QString &workPath)
{
    // Never resolved against the working folder: a relative share names
    // whatever file happens to lie there.
    const QString share = QDir::fromNativeSeparators(workPath.trimmed());
    return QDir::isAbsolutePath(share) && !share.isEmpty() ? QDir(share).filePath(QStringLiteral("clcrm.db")) : QString();
}

QString serverDatabase(const QString &workPath)
{
    const auto address = ServerAddress::parse(workPath);
    return address ? address->text() : QString();
}

QStringList operatorNames(QSqlDatabase db)
{
    QStringList names;
    if (!db.isValid())
        return names;
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("select user_name from sys_user order by User_id"))) {
        while (q.next())
            names << q.value(0).toString();
    }
    return names;
}

Attempt check(QSqlDatabase db, const QString &name, const QString &password)
{
    Attempt attempt;
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return attempt;
    QSqlQuery q(db);
    if (!db.isValid()
        || !Db::exec(q, {QStringLiteral("select * from sys_user where user_name = ? order by User_id"), {trimmed}})
        || !q.next()) {
        attempt.outcome = Outcome::UnknownName;
        return attempt;
    }
    attempt.operatorRow = q.record();
    attempt.outcome = Passwords::matches(attempt.operatorRow.value(QStringLiteral("user_pwd")), password.trimmed())
                          ? Outcome::LoggedIn
                          : Outcome::WrongPassword;
    return attempt;
}

bool mayBuildTables(const QSqlRecord &operatorRow)
{
    return Rights::has(Rights::buildUserRights(operatorRow), QStringLiteral("per"));
}

QString buildQuestion()
{
    return QStringLiteral("服务器上的数据库还没有数据表。\n现在建立数据表并写入初始数据吗？");
}

QString buildNotAllowed()
{
    return QStringLiteral("服务器上的数据库还没有数据表，请用有系统设置权限的操作员登录后建立");
}

QString refusal(Outcome outcome)
{
    switch (outcome) {
    case Outcome::LoggedIn: return {};
    case Outcome::EmptyName: return QStringLiteral("用户名不能为空");
    case Outcome::UnknownName: return QStringLiteral("用户名不存在,系统默认帐号选system，密码为空");
    case Outcome::WrongPassword: return QStringLiteral("用户密码不对,系统默认帐号选system，密码为空");
    }
    return {};
}

void applyLogin(QSqlDatabase db, const QSqlRecord &operatorRow)
{
    AppState &state = appState();
    state.OperatorName = operatorRow.value(QStringLiteral("user_name")).toString();
    state.UserRights = Rights::buildUserRights(operatorRow);
    state.RecordFolder = RecordingPurge::recordingFolder(db);
}

} // namespace Login
