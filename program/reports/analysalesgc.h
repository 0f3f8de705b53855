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
    std::optional<Analysis::Outcome> analyse(const DateRange &range, const Analysis::Progress &progress,
                                             QString *error) override;
};
