#pragma once

#include <QString>

// The program's binding of the gateway library libVelsms.so, found beside the
// program. Nothing is bound at start: the library is loaded at the first call
// and each function looked up by its name at its own first call. A library
// that cannot be loaded is tried again at the next call.
//
// Texts go to the library as UTF-8. The password is handed on and never kept
// or written anywhere.
namespace GatewayLibrary {

// One call: what the function returned, or why it could not be called (the
// library missing or not loadable, the function not in it).
struct Call
{
    int result = 0;
    QString unavailable; // empty when the function ran

    bool ran() const { return unavailable.isEmpty(); }
};

// The file the program loads.
QString file();

Call setWebService(const QString &url);
Call validateUser(const QString &account, const QString &password);
Call modifyPassword(const QString &account, const QString &oldPassword, const QString &newPassword);
// The account text (a result of 0) goes into `text`; on failure `text` is
// empty.
Call getUserInfo(const QString &account, const QString &password, QString *text);
// Messages received by the account; `text` as getUserInfo.
Call getReceivedMsg(const QString &account, const QString &password, int param, QString *text);

} // namespace GatewayLibrary
