#pragma once

#include <QString>
#include <optional>

// Whether this account can keep the shop's data in the data folder: the
// folder (made when missing, as at a first start) and its clcrm folder must
// be folders it may write.
namespace DataFolderAccess {

struct Problem
{
    QString folder;     // the folder that cannot be made or written
    QString systemText; // what the system said, once
    QString fileInPlace; // a file standing where a folder must be; empty when none
};

// Nothing when the data folder can be used.
std::optional<Problem> check();

// The account the program runs as.
QString accountName();

} // namespace DataFolderAccess
