/*
 * Shows stored member values in the picker's grid through the member table's column definitions,
 * or as plain text when none matches.
 */
#include "membergridmodel.h"

#include "memberpicker.h"
#include "memberrecord.h"

#include "shared/ui/formrecord.h"

QVariant MemberGridModel::display(int column, const QVariant &stored) const
{
    const QList<MemberPicker::GridColumn> &columns = MemberPicker::gridColumns();
    const ColumnDef *def = column < columns.size() ? MemberRecord::table().column(columns.at(column).column) : nullptr;
    return def ? FormRecord::shownText(*def, stored) : stored.toString();
}
