#pragma once

#include "shared/data/sessions/connection.h"
#include "shared/data/saves/result.h"

#include <QString>
#include <optional>

// The program's account at the SMS gateway: the one row of SMSSET in this
// machine's SMS.db, with the address of the gateway's web service. It changes
// only after the gateway has accepted the account or the new password.
namespace GatewayAccount {

struct Account
{
    QString regNo;      // RegNO, the account ("注册号")
    QString regPass;    // RegPass, the gateway password
    QString serviceUrl; // ServiceURL, the web service's address
};

// The first row; nothing when the table cannot be read or holds no row.
std::optional<Account> read(Db::Connection db);

// Writes the account, its password and address (each trimmed) into the row.
Result write(Db::Connection db, const Account &account);
// Writes a new password (trimmed) into the row.
Result writePassword(Db::Connection db, const QString &password);

// Stores an account the gateway accepted, then the switch that starts the
// sending program with the main program, in the local settings row.
Result storeSetup(Db::Connection accountDb, Db::Connection localSettings, const Account &account, bool startSending);

// What is wrong with a typed gateway address, or nothing: the library speaks
// plain HTTP to a named host.
std::optional<QString> addressProblem(const QString &url);

// The password a set-up sends with `url`: the one typed (trimmed); where
// none was typed, the stored one, and only to the address it was stored for
// (the set-up never shows it, so an operator who points the program at
// another address types it again). Empty with the refusal when there is
// none to send.
struct PasswordToSend
{
    QString password;
    QString refusal;
};
PasswordToSend passwordToSend(const std::optional<Account> &stored, const QString &typed, const QString &url);

// The balance the account text names between "<remainFee>" and
// "</remainFee>", unchanged; empty when either tag is missing.
QString remainFee(const QString &accountText);

} // namespace GatewayAccount
