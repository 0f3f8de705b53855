#pragma once

#include <QString>

// The report code ("6" stock, "7" outgoing, "8" incoming totals, "9"
// incoming details) that a stock-report command sets before it opens the
// stock report window; the window reads it once, while it loads.
QString &StockReportKind();
