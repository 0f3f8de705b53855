#pragma once

#include <QString>

class RowValues;

// The operator a save writes into a record's owner column (the *_CZZ
// columns): the one logged in here. His name is read by his row's key in
// the save's own statement, so that a rename made at another counter since
// he logged in is followed and his new records stay his; where his row is
// gone, or no key is known (a name not his), the name given stands.
namespace CurrentOperator {

// `row`'s owner column `column` set for the operator of name `name`.
void setOwner(RowValues &row, const QString &column, const QString &name);

} // namespace CurrentOperator
