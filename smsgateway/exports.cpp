// The 13 exported functions: argument checks, one gateway operation each, and
// the turning of its outcome into the documented integer.
#include "velsms.h"

#include "balance.h"
#include "operations.h"
#include "settings.h"
#include "textconv.h"

namespace {

int failed(int error)
{
    // Failures are shifted below -99: NetworkError 21 gives -121, HTTP 404 gives -504, and
    // EndOfFile -1 gives -99.
    return -100 - error;
}

int integerResult(const velsms::IntegerOutcome &outcome)
{
    // On success the gateway's integer is passed on as it stands.
    return outcome.error ? failed(outcome.error) : outcome.value;
}

// A text result is copied only on success, bounded by the caller's buffer.
int textResult(const velsms::TextOutcome &outcome, char **outText)
{
    if (outcome.error)
        return failed(outcome.error);
    // The copy is bounded by VELSMS_TEXT_BUFFER, so the caller's buffer must hold at least that
    // many bytes. Nothing is written on failure.
    velsms::copyTerminated(outcome.text, *outText, VELSMS_TEXT_BUFFER);
    return 0;
}

// The caller's buffer: the variable must exist and point somewhere.
bool hasBuffer(char **outText)
{
    // Both a null pointer to the variable and a null buffer in it are refused.
    return outText && *outText;
}

}  // namespace

extern "C" {

int getBalance(const char *account, const char *password)
{
    // Missing arguments are refused before any network call is made.
    if (!account || !password)
        return VELSMS_MISSING_ARGUMENT;
    const velsms::TextOutcome outcome = velsms::callGetUserInfo(account, password);
    if (outcome.error)
        return failed(outcome.error);
    // On success the result is the balance, or -1 when the account text has no remainFee element.
    return velsms::balanceFromAccountText(outcome.text);
}

int getReceipt(const char *account, const char *password, const char *taskID, char **outText)
{
    if (!account || !password || !taskID || !hasBuffer(outText))
        return VELSMS_MISSING_ARGUMENT;
    // The task ID arrives as text and is read into a number with leadingInteger before the call.
    return textResult(velsms::callGetReceipt(account, password, velsms::leadingInteger(taskID)), outText);
}

int getReceivedMsg(const char *account, const char *password, int param, char **outText)
{
    if (!account || !password || !hasBuffer(outText))
        return VELSMS_MISSING_ARGUMENT;
    return textResult(velsms::callGetReceivedMsg(account, password, param), outText);
}

int getTimelySendStatus(const char *account, const char *password, const char *datetime_from,
                        const char *datetime_to, char **outText)
{
    // The two date-time arguments are not checked here and are passed on as given.
    if (!account || !password || !hasBuffer(outText))
        return VELSMS_MISSING_ARGUMENT;
    return textResult(velsms::callGetTimelySendStatus(account, password, datetime_from, datetime_to), outText);
}

int getUserInfo(const char *account, const char *password, char **outText)
{
    if (!account || !password || !hasBuffer(outText))
        return VELSMS_MISSING_ARGUMENT;
    return textResult(velsms::callGetUserInfo(account, password), outText);
}

int modifyPassword(const char *account, const char *oldPassword, const char *newPassword)
{
    if (!account || !oldPassword || !newPassword)
        return VELSMS_MISSING_ARGUMENT;
    return integerResult(velsms::callModifyPassword(account, oldPassword, newPassword));
}

int releaseAll(void)
{
    // Stored settings are cleared; the result is always 0.
    velsms::clearSettings();
    return 0;
}

int sendBatchMessage(const char *account, const char *password, const char *destmobile, const char *msgText)
{
    if (!account || !password || !destmobile || !msgText)
        return VELSMS_MISSING_ARGUMENT;
    return integerResult(velsms::callSendBatchMessage(account, password, destmobile, msgText));
}

int sendMessage(const char *account, const char *password, const char *destmobile, const char *msgText)
{
    if (!account || !password || !destmobile || !msgText)
        return VELSMS_MISSING_ARGUMENT;
    return integerResult(velsms::callSendMessage(account, password, destmobile, msgText));
}

int sendTimelyMessage(const char *account, const char *password, const char *sendDateTime, const char *destmobile,
                      const char *msgText)
{
    if (!account || !password || !sendDateTime || !destmobile || !msgText)
        return VELSMS_MISSING_ARGUMENT;
    return integerResult(velsms::callSendTimelyMessage(account, password, sendDateTime, destmobile, msgText));
}

int setProxy(const char *host, int port, const char *user, const char *password)
{
    // The proxy settings are stored without any check, and the result is always 0.
    velsms::setProxySettings(host, port, user, password);
    return 0;
}

int setWebService(const char *url)
{
    // The URL is stored for later calls without any check; the result is always 0.
    velsms::setWebServiceUrl(url);
    return 0;
}

int validateUser(const char *account, const char *password)
{
    if (!account || !password)
        return VELSMS_MISSING_ARGUMENT;
    return integerResult(velsms::callValidateUser(account, password));
}

}  // extern "C"
