#pragma once

#include "shared/ui/layouttable.h"

#include <QWidget>

// Makers of the controls the analysis tables name beside the standard kinds.
namespace AnalysisParts {
QWidget *tabControl(QWidget *parent); // SSTab1
QWidget *tabPage(QWidget *parent);    // Tab0..Tab2
QWidget *chart(QWidget *parent);      // MSChart1
} // namespace AnalysisParts
