/*
 * Creates the tab control, its pages and the analysis chart, each owned by the given parent.
 */
#include "analysisparts.h"

#include "analysischart.h"

#include <QTabWidget>

namespace AnalysisParts {

QWidget *tabControl(QWidget *parent)
{
    return new QTabWidget(parent);
}

QWidget *tabPage(QWidget *parent)
{
    return new QWidget(parent);
}

QWidget *chart(QWidget *parent)
{
    return new AnalysisChart(parent);
}

} // namespace AnalysisParts
