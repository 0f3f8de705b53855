/*
 * Turns a telephony line result code into its English name. It indexes a table whose entry i
 * belongs to code 0x80000001 + i. Codes below that base, past the table, or at an empty entry all
 * give "Unknown Error".
 */
#include "tapierrors.h"

#include <array>

namespace {

// One entry a code, from 0x80000001 on; the codes 0x80000004 and 0x80000031
// are unassigned, and invalid dial parameters (0x80000025) have no name here.
constexpr std::array<const char *, 0x56> names = {
    "Allocated", "Bad Device ID", "Bearer Mode Unavail", nullptr, "Call UnAvail", "Completion Overrun",
    "Conference Full", "Dial Billing", "Dial Dialtone", "Dial Prompt", "Dial Quiet", "Incompatible API Version",
    "Incompatible Ext Version", "Ini File Corrupt", "In Use", "Invalid Address", "Invalid Address ID",
    "Invalid Address Mode", "Invalid Address State", "Invalid App Handle", "Invalid App Name",
    "Invalid Bearer Mode", "Invalid Call Completion Mode", "Invalid Call Handle", "Invalid Call Params",
    "Invalid Call Privilege", "Invalid Call Select", "Invalid Call State", "Invalid Call State List",
    "Invalid Card", "Invalid Completion ID", "Invalid Conf Call Handle", "Invalid Consult Call Handle",
    "Invalid Country Code", "Invalid Device Class", "Invalid Device Handle", nullptr, "Invalid Digit List",
    "Invalid Digit Mode", "Invalid Digits", "Invalid Ext Version", "Invalid Group ID", "Invalid Line Handle",
    "Invalid Line State", "Invalid Location", "Invalid Media List", "Invalid Media Mode", "Invalid Message ID",
    nullptr, "Invalid Param", "Invalid Park ID", "Invalid Park Mode", "Invalid Pointer", "Invalid Priv Select",
    "Invalid Rate", "Invalid Request Mode", "Invalid Terminal ID", "Invalid Terminal Mode", "Invalid Time Out",
    "Invalid Tone", "Invalid Tone List", "Invalid Tone Mode", "Invalid Transfer Mode", "Line Mapper Failed",
    "No Conference", "No Device", "No Driver", "No Memory", "No Request", "Not Owner", "Not Registered",
    "Operation Failed", "Operation Unavailable", "Rate Unavailable", "Resource Unavailable", "Request Overrun",
    "Structure Too Small", "Target Not found", "Target Self", "Uninitialized", "UserUser Info Too Big",
    "Re-init", "Address Blocked", "Billing Rejected", "Invalid Feature", "No Multiple Instance",
};

// Index 0 of names belongs to this code.
constexpr quint32 first = 0x80000001;
// The assertion fails if the initialiser list is shorter than the array, because the missing
// entries would be null; it thus keeps the last code mapped to a name.
static_assert(names.back() != nullptr, "every code up to 0x80000056 has its entry");

} // namespace

QString TapiErrorName(quint32 code)
{
    // code >= first is tested first, so the unsigned subtraction cannot wrap. For example,
    // 0x80000005 gives index 4, "Call UnAvail", while 0 falls through to the unknown name.
    if (code >= first && code - first < names.size()) {
        if (const char *name = names[code - first])
            return QString::fromLatin1(name);
    }
    return QStringLiteral("Unknown Error");
}
