/*
 * Maps each list to its table and reads it through HeldNames, with a name column named like the
 * table and the key id. names keeps only the texts that offered returns and passes the same error
 * pointer through.
 */
#include "lookuplists.h"

#include "shared/data/sessions/database.h"


namespace LookupLists {

static QString tableOf(List list)
{
    switch (list) {
    case List::MemberTypes: return QStringLiteral("client_type");
    case List::CardKinds: return QStringLiteral("industry");
    case List::ConsumptionModes: return QStringLiteral("clientsource");
    case List::InteractionTypes: return QStringLiteral("regarding");
    case List::FeedbackTypes: return QStringLiteral("servertype");
    }
    // A value outside the listed cases yields an empty table name.
    return {};
}

HeldNames::List heldList(List list)
{
    const QString table = tableOf(list);
    return {table, table, QStringLiteral("id")};
}

QList<HeldNames::Picked> offered(Db::Connection db, List list, QString *error)
{
    return HeldNames::offered(db, heldList(list), error);
}

QStringList names(Db::Connection db, List list, QString *error)
{
    QStringList out;
    for (const HeldNames::Picked &entry : offered(db, list, error))
        out << entry.text;
    return out;
}

} // namespace LookupLists
