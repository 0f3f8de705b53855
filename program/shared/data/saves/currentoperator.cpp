/*
 * Writes an owner column either as the given name or, when that name is the logged-in operator's
 * and his key is known, as a subquery that reads his current name by that key.
 */
#include "shared/data/saves/currentoperator.h"

#include "shared/data/state/appstate.h"
#include "shared/data/saves/rowvalues.h"

namespace CurrentOperator {

void setOwner(RowValues &row, const QString &column, const QString &name)
{
    const AppState &state = appState();
    if (state.OperatorId <= 0 || name != state.OperatorName) {
        row.setValue(column, name);
        return;
    }
    // Coalesce falls back to the given name when no sys_user row has the key.
    row.setComputed(column, {QStringLiteral("(coalesce((select user_name from sys_user where User_id = ?), ?))"),
                             {state.OperatorId, name}});
}

} // namespace CurrentOperator
