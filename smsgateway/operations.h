// The nine gateway operations, each on a call context of its own.
#pragma once

#include <string>

namespace velsms {

struct IntegerOutcome
{
    int error = 0;  // documented numbering; 0 on success
    int value = 0;  // the service's result; 0 when the answer lacks it
};

struct TextOutcome
{
    int error = 0;
    std::string text;  // empty when the answer lacks the text or marks it nil
};

IntegerOutcome callValidateUser(const char *account, const char *password);
IntegerOutcome callModifyPassword(const char *account, const char *oldPassword, const char *newPassword);
IntegerOutcome callSendMessage(const char *account, const char *password, const char *destmobile,
                               const char *msgText);
IntegerOutcome callSendBatchMessage(const char *account, const char *password, const char *destmobile,
                                    const char *msgText);
IntegerOutcome callSendTimelyMessage(const char *account, const char *password, const char *sendDateTime,
                                     const char *destmobile, const char *msgText);

// One byte per received character: the low 8 bits of its code ('?' where
// those are all zero, which would end the text).
TextOutcome callGetReceivedMsg(const char *account, const char *password, int param);
// Texts in UTF-8.
TextOutcome callGetReceipt(const char *account, const char *password, int taskID);
TextOutcome callGetTimelySendStatus(const char *account, const char *password, const char *datetimeFrom,
                                    const char *datetimeTo);
TextOutcome callGetUserInfo(const char *account, const char *password);

}  // namespace velsms
