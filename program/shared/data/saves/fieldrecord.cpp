/*
 * Builds a record with one field per name. A name beyond the end of values gets a field with no
 * value set.
 */
#include "shared/data/saves/fieldrecord.h"

#include <QSqlField>

namespace Db {

QSqlRecord fieldRecord(const QStringList &names, const QVariantList &values)
{
    QSqlRecord record;
    for (int c = 0; c < names.size(); ++c) {
        QSqlField field(names.at(c));
        if (c < values.size())
            field.setValue(values.at(c));
        record.append(field);
    }
    return record;
}

} // namespace Db
