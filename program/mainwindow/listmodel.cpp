/*
 * Fills the main grid's SnapshotModel from a list query and turns each stored value into display
 * text by its column's Shown kind. show() opens the database in use and reads by pages; showRead()
 * takes a read already made elsewhere. Both end in shown(), which on failure clears the columns
 * and keeps the failure text, and on success sets the mode's captions. display() then formats
 * money, dates and plain numbers.
 */
#include "listmodel.h"

#include "shared/data/values/conversions.h"
#include "shared/data/sessions/database.h"
#include "shared/data/sessions/dbtrouble.h"
#include "shared/data/values/money.h"

bool ListModel::show(ListMode mode, const ListQuery &query)
{
    QString openError;
    Db::Connection db = Db::inUse(&openError);
    return shown(mode, setQueryByPages(db, query), db, openError);
}

bool ListModel::showRead(ListMode mode, const ListQuery &query, const Db::Connection &db, Read read,
                         const QString &openError)
{
    return shown(mode, setRead(db, query, std::move(read)), db, openError);
}

bool ListModel::shown(ListMode mode, bool read, const Db::Connection &db, const QString &openError)
{
    if (!read) {
        m_columns.clear();
        m_failure = Db::readFailureToShow(db, lastError(), openError);
        return false;
    }
    m_failure.clear();
    m_columns = ListModes::columns(mode);
    // Captions go only on columns present in both the list's definition and the result, so a
    // shorter result never gets a caption past its end.
    for (int i = 0; i < m_columns.size() && i < columnCount(); ++i)
        setHeaderData(i, Qt::Horizontal, m_columns.at(i).caption);
    return true;
}

QVariant ListModel::display(int column, const QVariant &stored) const
{
    const ListModes::Shown shown = column < m_columns.size() ? m_columns.at(column).shown : ListModes::Shown::AsStored;
    const bool number = stored.typeId() == QMetaType::Double || stored.typeId() == QMetaType::LongLong;
    // Money formatting applies only to Double or LongLong values; when Money::fromDouble gives
    // nothing, the value falls through to the plain-number case below.
    if (shown == ListModes::Shown::Money && number) {
        // A money column keeps ten-thousandths (a server's exactly); a file's
        // double may carry a hair beyond them, as an imported shop's do.
        if (const auto amount = Money::fromDouble(stored.toDouble()))
            return amount->toString();
    } else if (shown == ListModes::Shown::Date || shown == ListModes::Shown::DateTime) {
        const QString text = stored.toString();
        // The stored forms, as the program writes them, without a parser.
        if (const auto form = Convert::fromStoredForm(text)) {
            // " HH:mm:ss" as stored
            const bool time = shown == ListModes::Shown::DateTime && form->time;
            return Convert::shortDate(form->date, time ? QStringView(text).mid(10) : QStringView());
        }
        // Text that is not a stored form is parsed as a date-time; text that cannot be parsed
        // shows unchanged.
        const auto moment = Convert::toDateTime(text);
        if (!moment)
            return text;
        QString out = Convert::shortDate(moment->date());
        // Only text longer than the 10-character date part is taken to carry a time worth showing.
        if (shown == ListModes::Shown::DateTime && text.size() > 10)
            out += QLatin1Char(' ') + moment->time().toString(QStringLiteral("HH:mm:ss"));
        return out;
    }
    // Doubles that are neither money nor dates show as plain numbers; every other value shows as
    // stored.
    if (stored.typeId() == QMetaType::Double)
        return Convert::plainNumber(stored.toDouble());
    return stored;
}
