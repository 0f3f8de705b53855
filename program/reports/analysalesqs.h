#pragma once

#include "analysiswindow.h"

// The consumption trend analysis "消费趋势分析": amounts by year, month or
// day (Option1), over all products or one product (Option2, Combo1).
class AnalySalesQs : public AnalysisWindow
{
    Q_OBJECT
public:
    explicit AnalySalesQs(QWidget *parent = nullptr);

protected:
    std::optional<Analysis::Outcome> analyse(const DateRange &range, const Analysis::Progress &progress,
                                             QString *error) override;

private:
    // Shows the product box, filled with every product, when one product is
    // chosen; hides it otherwise.
    void productScopeChosen();
};
