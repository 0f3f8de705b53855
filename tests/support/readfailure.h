#pragma once

#include "shared/data/saves/result.h"

#include <QString>

// Whether a text says that a read failed and why: "读取数据失败", then a reason.
inline bool saysWhyNot(const QString &text)
{
    return text.startsWith(Reason::readFailed()) && text.size() > Reason::readFailed().size() + 1;
}
