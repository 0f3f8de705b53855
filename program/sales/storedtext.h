#pragma once

#include <QString>
#include <QVariant>

// A stored value as the sales windows and the receipt show it: numbers as
// plain numbers ("74", "8.5"), texts as stored, nothing for no value.
QString storedText(const QVariant &value);
