/*
 * One process-wide code, empty until a stock-report command sets it.
 */
#include "stockreportkind.h"

QString &StockReportKind()
{
    static QString kind;
    return kind;
}
