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
    return {};
}

QStringList names(Db::Connection db, List list, QString *error)
{
    // Each list keeps its names in the column named like the table.
    const QString table = tableOf(list);
    QStringList out;
    Db::Query q(db);
    if (!db.isValid() || !q.exec({QStringLiteral("select %1 from %1 order by id").arg(table), {}})) {
        if (error)
            *error = Db::readFailure(db, DbTrouble::said(q.lastError()));
        return out;
    }
    while (q.next())
        out << q.value(0).toString();
    return out;
}

} // namespace LookupLists
