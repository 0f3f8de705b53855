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
    Run analysis(const DateRange &range) const override;

private:
    // Shows the product box, filled with every product, when one product is
    // chosen; hides it otherwise.
    void productScopeChosen();
};
