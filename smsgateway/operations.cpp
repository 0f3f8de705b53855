/*
 * Builds each gateway request from the caller's arguments, sends it on a fresh CallContext with
 * the current settings, and turns the answer into an outcome. perform derives both element tags
 * from the operation name and hands them to exchange. integerCall and textCall wrap perform,
 * picking the result field through a member pointer and yielding 0 or empty text on error.
 * messageCall fills the three sending requests alike, converting the message text to a wide string
 * that must outlive the exchange. Text results are converted before the context is destroyed.
 */
#include "operations.h"

#include "callcontext.h"
#include "exchange.h"
#include "soapH.h"
#include "textconv.h"

namespace velsms {
namespace {

// The generated classes hold plain char pointers; requests are only written.
char *requestText(const char *text)
{
    return const_cast<char *>(text);
}

template <class Request, class Response>
int perform(CallContext &call, const Request &request, Response &response, const std::string &operation)
{
    // For operation "getReceipt" the request tag is ns1:getReceipt and the response tag
    // ns1:getReceiptResponse, matching the generated element names.
    const std::string requestTag = "ns1:" + operation;
    const std::string responseTag = requestTag + "Response";
    RequestElement<Request> outgoing(request, requestTag.c_str());
    ResponseElement<Response> incoming(response, responseTag.c_str());
    return exchange(call, outgoing, incoming);
}

template <class Response, class Request>
IntegerOutcome integerCall(const Request &request, const std::string &operation, int Response::*result)
{
    CallContext call(currentSettings());
    Response response;
    const int error = perform(call, request, response, operation);
    // A failed exchange yields 0 whatever the response holds, so a partly read answer gives no
    // value.
    return {error, error ? 0 : response.*result};
}

std::string bytesOf(const char *text)
{
    // A null result, as when the answer lacks the text, becomes empty text, since a std::string
    // cannot be built from a null pointer.
    return text ? text : "";
}

// The text is taken out before the context, which owns it, goes.
template <class Response, class Request, class Char>
TextOutcome textCall(const Request &request, const std::string &operation, Char *Response::*result,
                     std::string (*convert)(const Char *))
{
    CallContext call(currentSettings());
    Response response;
    const int error = perform(call, request, response, operation);
    // On error convert is not called, and the partly read response is left alone.
    if (error)
        return {error, {}};
    // convert suits the field: bytesOf for 8-bit results, wideToUtf8 for wide ones.
    return {0, convert(response.*result)};
}

// Gathers the five arguments of the sending operations so that messageCall has one signature.
// sendDateTime is null for the two untimed operations and is then never read.
struct MessageArguments
{
    const char *account;
    const char *password;
    const char *sendDateTime;
    const char *destmobile;
    const char *msgText;
};

// The three sending operations differ only in their names and in the send
// time of the timed one.  msgText travels as Unicode.
template <class Request, class Response>
IntegerOutcome messageCall(const std::string &operation, int Response::*result, const MessageArguments &arguments)
{
    // msgText below points into wide, so wide must live until integerCall returns, which it does
    // as a local of this frame.
    std::wstring wide = utf8ToWide(arguments.msgText);
    Request request;
    request.account = requestText(arguments.account);
    request.password = requestText(arguments.password);
    // This assignment is compiled only for request types that have a sendDateTime member. For the
    // other types, arguments.sendDateTime is ignored.
    if constexpr (requires { request.sendDateTime; })
        request.sendDateTime = requestText(arguments.sendDateTime);
    request.destmobile = requestText(arguments.destmobile);
    request.msgText = wide.data();
    return integerCall<Response>(request, operation, result);
}

}  // namespace

IntegerOutcome callValidateUser(const char *account, const char *password)
{
    ns1__validateUser request;
    request.account = requestText(account);
    request.password = requestText(password);
    // Only the response type is given; the request type is deduced from the argument.
    return integerCall<ns1__validateUserResponse>(request, "validateUser",
                                                  &ns1__validateUserResponse::validateUserReturn);
}

IntegerOutcome callModifyPassword(const char *account, const char *oldPassword, const char *newPassword)
{
    ns1__modifyPassword request;
    request.account = requestText(account);
    request.oldPassword = requestText(oldPassword);
    request.newPassword = requestText(newPassword);
    return integerCall<ns1__modifyPasswordResponse>(request, "modifyPassword",
                                                    &ns1__modifyPasswordResponse::modifyPasswordReturn);
}

IntegerOutcome callSendMessage(const char *account, const char *password, const char *destmobile, const char *msgText)
{
    return messageCall<ns1__sendMessage>("sendMessage", &ns1__sendMessageResponse::sendMessageReturn,
                                         {account, password, nullptr, destmobile, msgText});
}

IntegerOutcome callSendBatchMessage(const char *account, const char *password, const char *destmobile,
                                    const char *msgText)
{
    return messageCall<ns1__sendBatchMessage>("sendBatchMessage",
                                              &ns1__sendBatchMessageResponse::sendBatchMessageReturn,
                                              {account, password, nullptr, destmobile, msgText});
}

IntegerOutcome callSendTimelyMessage(const char *account, const char *password, const char *sendDateTime,
                                     const char *destmobile, const char *msgText)
{
    return messageCall<ns1__sendTimelyMessage>("sendTimelyMessage",
                                               &ns1__sendTimelyMessageResponse::sendTimelyMessageReturn,
                                               {account, password, sendDateTime, destmobile, msgText});
}

TextOutcome callGetReceivedMsg(const char *account, const char *password, int param)
{
    ns1__getReceivedMsg request;
    request.account = requestText(account);
    request.password = requestText(password);
    request.param = param;
    // bytesOf keeps the 8-bit result byte for byte, whereas the wide results of the other text
    // operations are converted to UTF-8.
    return textCall<ns1__getReceivedMsgResponse>(request, "getReceivedMsg",
                                                 &ns1__getReceivedMsgResponse::getReceivedMsgReturn, bytesOf);
}

TextOutcome callGetReceipt(const char *account, const char *password, int taskID)
{
    ns1__getReceipt request;
    request.account = requestText(account);
    request.password = requestText(password);
    request.taskID = taskID;
    return textCall<ns1__getReceiptResponse>(request, "getReceipt", &ns1__getReceiptResponse::getReceiptReturn,
                                             wideToUtf8);
}

TextOutcome callGetTimelySendStatus(const char *account, const char *password, const char *datetimeFrom,
                                    const char *datetimeTo)
{
    ns1__getTimelySendStatus request;
    request.account = requestText(account);
    request.password = requestText(password);
    request.datetime_USCOREfrom = requestText(datetimeFrom);
    request.datetime_USCOREto = requestText(datetimeTo);
    return textCall<ns1__getTimelySendStatusResponse>(
        request, "getTimelySendStatus", &ns1__getTimelySendStatusResponse::getTimelySendStatusReturn, wideToUtf8);
}

TextOutcome callGetUserInfo(const char *account, const char *password)
{
    ns1__getUserInfo request;
    request.account = requestText(account);
    request.password = requestText(password);
    return textCall<ns1__getUserInfoResponse>(request, "getUserInfo", &ns1__getUserInfoResponse::getUserInfoReturn,
                                              wideToUtf8);
}

}  // namespace velsms
