#pragma once

#include <QMap>
#include <QString>

// What the operator entered in a form, by column name: texts as typed, check
// boxes as "1" or "0". The logic checks and converts them per column.
using FormValues = QMap<QString, QString>;
