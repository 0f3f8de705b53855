#pragma once

#include "shared/data/schema/databasecopy.h"

#include <QString>

// The texts of moving this machine's shop onto an empty server when its
// tables are built: the question, the busy box and the report of the counts.
namespace ShopCopy {

QString question();
// What the busy box says; "%1" takes the rows copied so far.
QString progressText();
// What was copied, by the tables the shop knows best, and that this
// machine's own file is as it was.
QString report(const DatabaseCopy::Copied &copied);

} // namespace ShopCopy
