#pragma once

#include "shared/data/sessions/boundsql.h"
#include "shared/data/state/recordkind.h"

#include <QSqlRecord>
#include <QString>
#include <QStringList>

// The rights string: "per=<permission>;Uright=<scope>;e_cust=<flag>;..." built
// from an operator's row at login, and the record scope chosen by it.
namespace Rights {

// The key of the administrator's right (the system settings, the member
// export and printouts) and of the reports right.
inline const QString settings{QStringLiteral("per")};
inline const QString reports{QStringLiteral("b_rept")};

// The 16 right flags, in the order they are written after per and Uright.
const QStringList &flagKeys();

// Builds the rights string from an operator row of sys_user.
QString buildUserRights(const QSqlRecord &operatorRow);

// Whether the rights string names one of the three record scopes.
bool hasScope(const QString &userRights);
// Whether its record scope is the operator's own records alone (scope 3).
bool ownRecordsOnly(const QString &userRights);

// True when `userRights` holds key + "=1;". Case-sensitive.
bool has(const QString &userRights, const QString &key);
// The same against the logged-in operator's rights.
bool has(const QString &key);

} // namespace Rights

// The condition that narrows a list of `kind` records to the operator's record
// scope: nothing for scope 1, own or public rows for 2, own rows for 3, and no
// rows at all for a rights string that names none of the three. Own rows are
// those whose owner names him among the operators (NamedEntry::naming: his
// spelling first, the rule for names where no operator is so spelled), on
// the database in use. The member list uses bare column names; the other
// lists alias their table as "b".
BoundSql MemberScopeClause(RecordKind kind, const QString &userRights, const QString &operatorName);
// The same for the logged-in operator.
BoundSql MemberScopeClause(RecordKind kind);
