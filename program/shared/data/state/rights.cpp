/*
 * Builds the rights string from an operator row and reads it back. has() looks for "key=1;" pairs,
 * hasScope and ownRecordsOnly read the Uright pairs, and MemberScopeClause turns that scope into a
 * bound SQL condition on each record kind's owner and public columns. The one-argument overloads
 * use appState()'s logged-in operator.
 */
#include "shared/data/state/rights.h"

#include "shared/data/names/namedentry.h"
#include "shared/data/sessions/dialect.h"
#include "shared/data/state/appstate.h"

#include <QSqlField>

namespace Rights {

const QStringList &flagKeys()
{
    static const QStringList keys = {
        QStringLiteral("e_cust"), QStringLiteral("e_conn"), QStringLiteral("e_acti"), QStringLiteral("e_chan"),
        QStringLiteral("e_sals"), QStringLiteral("e_serv"), QStringLiteral("d_cust"), QStringLiteral("d_conn"),
        QStringLiteral("d_acti"), QStringLiteral("d_chan"), QStringLiteral("d_sals"), QStringLiteral("d_serv"),
        QStringLiteral("b_rept"), QStringLiteral("b_work"), QStringLiteral("b_hist"), QStringLiteral("a_conn"),
    };
    return keys;
}

// A stored value holding ";" or "=" could forge another key's pair; such a value
// grants nothing.
static QString pairValue(const QSqlRecord &row, const QString &column)
{
    const QVariant v = row.value(column);
    if (v.isNull())
        return {};
    const QString text = v.toString();
    // For example, a permission of "1;e_cust=1" would otherwise add an "e_cust=1;" pair to the
    // string.
    if (text.contains(QLatin1Char(';')) || text.contains(QLatin1Char('=')))
        return {};
    return text;
}

QString buildUserRights(const QSqlRecord &row)
{
    // Every pair is written even when its value is empty, as "per=;" for a null permission. This
    // keeps has(), which needs "=1;", from ever matching it.
    QString rights = QStringLiteral("per=") + pairValue(row, QStringLiteral("permission")) + QLatin1Char(';');
    rights += QStringLiteral("Uright=") + pairValue(row, QStringLiteral("Uright")) + QLatin1Char(';');
    for (const QString &key : flagKeys())
        rights += key + QLatin1Char('=') + pairValue(row, key) + QLatin1Char(';');
    return rights;
}

bool has(const QString &userRights, const QString &key)
{
    // This is a plain substring search. has(r, "Uright") is true exactly when "Uright=1;" is
    // present, which is how scope 1 is tested below.
    return userRights.contains(key + QStringLiteral("=1;"));
}

bool has(const QString &key)
{
    return has(appState().UserRights, key);
}

bool hasScope(const QString &userRights)
{
    for (const char *scope : {"Uright=1;", "Uright=2;", "Uright=3;"}) {
        if (userRights.contains(QLatin1String(scope)))
            return true;
    }
    return false;
}

bool ownRecordsOnly(const QString &userRights)
{
    // A string naming more than one scope takes the widest, as the lists read it.
    return !has(userRights, QStringLiteral("Uright")) && !userRights.contains(QStringLiteral("Uright=2;"))
           && userRights.contains(QStringLiteral("Uright=3;"));
}

} // namespace Rights

namespace {
struct ScopeColumns
{
    const char *owner;
    const char *isPublic;
};

ScopeColumns scopeColumns(RecordKind kind)
{
    // None, Recharge and Call have no owner or public column, so they fall through to a null pair.
    switch (kind) {
    case RecordKind::Member: return {"HY_CZZ", "HY_GK"};
    case RecordKind::Interaction: return {"b.action_CZZ", "b.public"};
    case RecordKind::PointsExchange: return {"b.Chance_CZZ", "b.Chance_GK"};
    case RecordKind::Sale: return {"b.Sal_CZZ", "b.Sal_GK"};
    case RecordKind::Feedback: return {"b.service_CZZ", "b.service_GK"};
    case RecordKind::None:
    case RecordKind::Recharge:
    case RecordKind::Call: break;
    }
    return {nullptr, nullptr};
}
} // namespace

BoundSql MemberScopeClause(RecordKind kind, const QString &userRights, const QString &operatorName)
{
    const ScopeColumns c = scopeColumns(kind);
    Q_ASSERT_X(c.owner, "MemberScopeClause", "records of this kind have no scope");
    // With the assertion compiled out, such a kind gets a condition that matches no rows.
    if (!c.owner)
        return {QStringLiteral("1=0"), {}};
    // In scope 1, an empty BoundSql adds no condition, so the list shows every row.
    if (Rights::has(userRights, QStringLiteral("Uright")))
        return {};
    // His records: those whose owner names him among the operators, his own
    // spelling first; a twin's, or twins' spelled neither way, are not his.
    const BoundSql own = NamedEntry::naming(Dialect::inUse(), NamedEntry::operators(), QLatin1String(c.owner), operatorName);
    // In scope 2 for members, the result reads "((own) or HY_GK='1')", keeping the bound values of
    // own.
    if (userRights.contains(QStringLiteral("Uright=2;")))
        return BoundSql{QStringLiteral("(("), {}} + own + QStringLiteral(") or %1='1')").arg(QLatin1String(c.isPublic));
    if (Rights::ownRecordsOnly(userRights))
        return own;
    // A rights string naming none of the three scopes narrows the list to nothing.
    return {QStringLiteral("1=0"), {}};
}

BoundSql MemberScopeClause(RecordKind kind)
{
    return MemberScopeClause(kind, appState().UserRights, appState().OperatorName);
}
