#pragma once

#include "analysiswindow.h"

// The consumption composition analysis "消费构成分析": amounts by product or
// by member (Option1).
class AnalySalesGc : public AnalysisWindow
{
    Q_OBJECT
public:
    explicit AnalySalesGc(QWidget *parent = nullptr);

protected:
    Run analysis(const DateRange &range) const override;
};
