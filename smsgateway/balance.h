// getBalance reads the balance out of the account text of getUserInfo.
#pragma once

#include <string_view>

namespace velsms {

// The number between the first "<remainFee>" and the next "</remainFee>",
// read like atol(); -1 when either tag is missing.
int balanceFromAccountText(std::string_view accountText);

}  // namespace velsms
