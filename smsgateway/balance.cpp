/*
 * Reads the number between the first "<remainFee>" and the first "</remainFee>" after it, e.g.
 * "<remainFee>125</remainFee>" gives 125; either tag missing gives -1.
 */
#include "balance.h"

#include "textconv.h"

namespace velsms {

int balanceFromAccountText(std::string_view accountText)
{
    constexpr std::string_view openTag = "<remainFee>";
    constexpr std::string_view closeTag = "</remainFee>";
    const std::size_t open = accountText.find(openTag);
    if (open == std::string_view::npos)
        return -1;
    const std::string_view rest = accountText.substr(open + openTag.size());
    const std::size_t close = rest.find(closeTag);
    if (close == std::string_view::npos)
        return -1;
    return leadingInteger(rest.substr(0, close));
}

}  // namespace velsms
