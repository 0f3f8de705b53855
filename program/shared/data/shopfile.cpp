#include "shopfile.h"

#include <QFileInfo>
#include <QSet>

namespace ShopFile {

namespace {

QSet<QString> &made()
{
    static QSet<QString> where;
    return where;
}

QString key(const QString &where)
{
    // A file by its full path, an address as it is.
    return where.contains(QLatin1String("://")) ? where : QFileInfo(where).absoluteFilePath();
}

} // namespace

std::optional<DbTrouble::Trouble> refusal(const Db::Connection &db, const QList<TableDef> &tables)
{
    // A file opened for none of the program's tables (the phone areas) is
    // taken as it is.
    if (tables.isEmpty() || Schema::hasAny(db, tables))
        return std::nullopt;
    const QStringList held = db.tables();
    if (held.isEmpty())
        return DbTrouble::Trouble{DbTrouble::Kind::NotOurs, QStringLiteral("其中没有数据表")};
    const int shown = 5;
    QString list = held.mid(0, shown).join(QStringLiteral("、"));
    if (held.size() > shown)
        list += QStringLiteral("等 %1 个").arg(held.size());
    return DbTrouble::Trouble{DbTrouble::Kind::NotOurs, QStringLiteral("其中的数据表：") + list};
}

void noteMade(const QString &where)
{
    made().insert(key(where));
}

bool madeThisRun(const QString &where)
{
    return !where.isEmpty() && made().contains(key(where));
}

} // namespace ShopFile
