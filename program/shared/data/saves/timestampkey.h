#pragma once

#include <QString>
#include <functional>

// Keys made from the moment: year, month, day, hour, minute and second without
// leading zeros, then a random five-digit number (10000..99999). A key that is
// taken already is drawn again.
QString TimeStampKey(const std::function<bool(const QString &)> &isTaken = {});

// The name under which a chosen file is copied into `folder`: a TimeStampKey,
// ".", and the last three characters of the source path; never the name of a
// file that is there already.
QString StoredFileName(const QString &sourcePath, const QString &folder);
