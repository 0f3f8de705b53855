/*
 * Reads and writes the SMS gateway account in table SMSSET, always at its lowest-id row, and
 * checks what a set-up would send. update() builds every write: it finds that row's id, binds it
 * after the given values, and counts a write that touches anything but exactly one row as failed.
 * write() and writePassword() trim their values first, and the remaining functions only inspect
 * text.
 */
#include "gatewayaccount.h"

#include "shared/data/sessions/database.h"
#include "shared/data/schema/drivesettings.h"

#include <QSqlError>
#include <QUrl>

namespace GatewayAccount {

namespace {

std::optional<qint64> firstRowId(Db::Connection db)
{
    const auto id = Db::scalar(db, {QStringLiteral("select id from SMSSET order by id"), {}});
    if (!id)
        return std::nullopt;
    return id->toLongLong();
}

// `assignments` must hold one ? per entry of `values`, because the row id is appended last to fill
// the where clause's ?.
Result update(Db::Connection db, const QString &assignments, QVariantList values)
{
    if (!db.isValid())
        return Result::failed(Reason::noDatabase());
    const auto id = firstRowId(db);
    if (!id)
        return Result::failed(QStringLiteral("帐户记录不存在"));
    values << *id;
    Db::Query q(db);
    if (!q.exec({QStringLiteral("update SMSSET set %1 where id = ?").arg(assignments), values}))
        return Db::writeFailure(q);
    if (q.numRowsAffected() != 1)
        return Result::failed(Reason::recordGone());
    return Result::done();
}

} // namespace

std::optional<Account> read(Db::Connection db)
{
    if (!db.isValid())
        return std::nullopt;
    Db::Query q(db);
    // Ordering by id, as firstRowId() does, makes this read the same row that update() writes.
    if (!q.exec(QStringLiteral("select RegNO, RegPass, ServiceURL from SMSSET order by id")) || !q.next())
        return std::nullopt;
    return Account{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
}

Result write(Db::Connection db, const Account &account)
{
    return update(db, QStringLiteral("RegNO = ?, RegPass = ?, ServiceURL = ?"),
                  {account.regNo.trimmed(), account.regPass.trimmed(), account.serviceUrl.trimmed()});
}

Result writePassword(Db::Connection db, const QString &password)
{
    return update(db, QStringLiteral("RegPass = ?"), {password.trimmed()});
}

Result storeSetup(Db::Connection accountDb, Db::Connection localSettings, const Account &account, bool startSending)
{
    if (const Result stored = write(accountDb, account); !stored)
        return stored;
    // The settings switch is written only after the account was stored, so a failure here leaves
    // the new account in place.
    return DriveInfo::write(localSettings, {{QStringLiteral("StarSMS"), DriveInfo::switchText(startSending)}});
}

std::optional<QString> addressProblem(const QString &url)
{
    const QString t = url.trimmed();
    if (t.isEmpty())
        return QStringLiteral("网关地址不能为空");
    const QUrl parsed(t, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.scheme() != QLatin1String("http") || parsed.host().isEmpty())
        return QStringLiteral("网关地址无效，应为 http://服务器:8080/VelsmsPlatform/services/BusinessService 的形式");
    return std::nullopt;
}

PasswordToSend passwordToSend(const std::optional<Account> &stored, const QString &typed, const QString &url)
{
    if (const QString password = typed.trimmed(); !password.isEmpty())
        return {password, {}};
    if (!stored || stored->regPass.trimmed().isEmpty())
        return {{}, QStringLiteral("密码不能为空")};
    if (stored->serviceUrl.trimmed() != url.trimmed())
        return {{}, QStringLiteral("网关地址已更改，请重新输入密码")};
    return {stored->regPass.trimmed(), {}};
}

QString remainFee(const QString &accountText)
{
    const QString open = QStringLiteral("<remainFee>");
    // Only the first "<remainFee>" counts, and the closing tag is searched after it:
    // "x<remainFee>12.5</remainFee>" gives "12.5".
    const qsizetype start = accountText.indexOf(open);
    if (start < 0)
        return {};
    const QString rest = accountText.mid(start + open.size());
    const qsizetype end = rest.indexOf(QStringLiteral("</remainFee>"));
    if (end < 0)
        return {};
    return rest.left(end);
}

} // namespace GatewayAccount
