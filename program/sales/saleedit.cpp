#include "saleedit.h"

#include "membercard.h"
#include "salesnumber.h"
#include "storedtext.h"

#include "shared/data/values/conversions.h"
#include "shared/data/sessions/database.h"
#include "shared/data/sessions/dbtrouble.h"
#include "shared/data/names/namedentry.h"
#include "shared/data/sessions/dialect.h"
#include "shared/data/schema/drivesettings.h"
#include "shared/data/saves/exchange.h"
#include "shared/data/saves/pickednames.h"

#include <QSqlError>

namespace SaleEdit {

namespace {

Edited ended(Edited::Outcome outcome, const Result &why = {})
{
    Edited out;
    out.outcome = outcome;
    out.result = why;
    return out;
}

QString readFailure(Db::Connection db, const Db::Query &q)
{
    return Db::readFailure(db, DbTrouble::said(q.lastError()));
}

// Nothing when the lines cannot be read: an edit saved from part of them
// would delete the rest.
std::optional<QList<SaleLine>> storedLines(Db::Connection db, const QString &key, QString *error)
{
    // Each stored row once, in the order it was written; the model
    // from the first catalogue product of that name, when there is one; and
    // the key of the product the name names (NamedEntry: the one spelled so,
    // else the one it alone reads as), by which the save finds it again.
    const Dialect &sql = Dialect::of(db);
    Db::Query q(db);
    QList<SaleLine> lines;
    if (!q.exec({QStringLiteral("select b.productname,"
                                " (select a.description from product a where a.product = b.productname"
                                " order by a.id limit 1),"
                                " b.price, b.Yfprice, b.num, b.jifen, %1"
                                " from SalesMX b where b.indexflag = ? order by b.id")
                     .arg(NamedEntry::keySql(sql, NamedEntry::products(), QStringLiteral("b.productname"))),
                 {key}})) {
        if (error)
            *error = readFailure(db, q);
        return std::nullopt;
    }
    while (q.next()) {
        lines.append({storedText(q.value(0)), storedText(q.value(1)), storedText(q.value(2)), storedText(q.value(3)),
                      storedText(q.value(4)), storedText(q.value(5)), q.value(6).toLongLong()});
    }
    return lines;
}

} // namespace

std::optional<SaleEntry> load(Db::Connection db, qint64 saleId, QString *error)
{
    Db::Query q(db);
    if (!db.isValid()
        || !q.exec({QStringLiteral("select companyid, Sal_date, Sal_NO, Sal_ZJE, Sal_SKJE, Sal_ZHJE, Sal_CS, Sal_BZ,"
                                   " indexflag, field1, field2, sal_gk from sales where Sal_ID = ?"),
                    {saleId}})) {
        if (error)
            *error = readFailure(db, q);
        return std::nullopt;
    }
    if (!q.next()) {
        if (error)
            *error = Reason::recordGone();
        return std::nullopt;
    }
    SaleEntry e;
    e.memberId = storedText(q.value(0));
    if (const auto date = Convert::toDateTime(storedText(q.value(1))))
        e.date = date->date();
    e.number = storedText(q.value(2));
    e.marketTotal = storedText(q.value(3));
    e.preferentialTotal = storedText(q.value(4));
    e.discountedTotal = storedText(q.value(5));
    e.usesConsumed = storedText(q.value(6));
    e.remark = storedText(q.value(7));
    const QString key = storedText(q.value(8));
    e.pointsUsed = storedText(q.value(9));
    e.customText = storedText(q.value(10));
    e.isPublic = storedText(q.value(11)).trimmed() == QLatin1String("1");
    // A record without a key has no lines of its own.
    if (!key.trimmed().isEmpty()) {
        const auto lines = storedLines(db, key, error);
        if (!lines)
            return std::nullopt;
        e.lines = *lines;
    }
    return e;
}

// Saves the edit, once more (up to `attempt` saveAttempts) when the record's
// key or the one drawn for it changed hands before the turn was had.
static Edited saveOnce(Db::Connection db, qint64 saleId, const SaleEntry &entry, const QDateTime &now, int attempt = 1)
{
    const auto memberId = memberKey(entry.memberId);
    if (!memberId)
        return ended(Edited::Outcome::NoMember);
    auto refusedWith = [](const QString &why) {
        Edited refused = ended(Edited::Outcome::Refused);
        refused.refusal = why;
        return refused;
    };
    if (const QString why = SaleRecord::refusal(entry, SaleRecord::Booking::RecordOnly); !why.isEmpty())
        return refusedWith(why);
    if (!db.isValid())
        return ended(Edited::Outcome::Failed, Result::failed(Reason::noDatabase()));

    Db::Transaction transaction(db, Db::Lock::Late);
    if (!transaction.isActive())
        return ended(Edited::Outcome::Failed, transaction.failure());

    // Before the turn: the record's key and number, and the shop's settings
    // for the receipt.
    const BoundSql recordSql{QStringLiteral("select indexflag, Sal_NO from sales where Sal_ID = ?"), {saleId}};
    Db::Exchange reads(db);
    const auto record = reads.read(recordSql);
    const auto shop = reads.read(DriveInfo::readSql(), Db::Exchange::Names::With);
    if (const auto why = reads.send())
        return ended(Edited::Outcome::Failed, *why);
    const auto stored = reads.firstRow(record);
    // Deleted meanwhile on another workstation: nothing is written.
    if (!stored)
        return ended(Edited::Outcome::Gone, Result::failed(Reason::recordGone()));
    const QString storedKey = storedText(stored->value(0));
    const QString number = storedText(stored->value(1));
    Edited edited;
    SaleRecord::shopOf(reads.record(shop), edited.receipt, edited.printFontSize);

    // A record without a key gets one, so that no line without a key is touched.
    const bool keyless = storedKey.trimmed().isEmpty();
    const QString key = keyless ? SaleRecord::newKey(db) : storedKey;
    RowValues head = SaleRecord::headerRow(entry, *memberId);
    if (keyless)
        head.setValue(QStringLiteral("indexflag"), key);

    // Under the turn, in one exchange: the member's and the record's checks,
    // the number's (one changed to a number another consumption holds would
    // make two of it) and the new key's, the lines replaced and the header.
    Db::Exchange writes(db);
    const auto members = writes.read(SaleRecord::memberCountSql(*memberId));
    const QList<SaleLines::Stored> lines = SaleLines::stored(entry.lines, entry.loadedLines);
    PickedNames products;
    SaleRecord::checkProducts(products, writes, entry, lines);
    const auto recordNow = writes.read(recordSql);
    const bool renumbered = entry.number.trimmed() != number;
    const auto numberHeld = renumbered ? writes.read(SalesNumber::storedSql(Dialect::of(db), entry.number.trimmed(), saleId))
                                       : Db::Exchange::Step();
    const auto keyHeld = keyless ? writes.read(SaleRecord::keyCountSql(key)) : Db::Exchange::Step();
    if (!keyless)
        writes.write({QStringLiteral("delete from SalesMX where indexflag = ?"), {key}});
    writes.write(head.updateSql({QStringLiteral("Sal_ID = ?"), {saleId}}));
    for (const SaleLines::Stored &line : lines)
        writes.insert(SaleRecord::lineSql(db, entry, line, *memberId, key));
    if (const auto why = writes.send())
        return ended(Edited::Outcome::Failed, *why);

    if (writes.count(members) <= 0)
        return ended(Edited::Outcome::NoMember);
    if (const QString gone = products.refusal(writes); !gone.isEmpty())
        return refusedWith(gone);
    for (qsizetype i = 0; i < lines.size(); ++i)
        edited.receipt.lines.append(SaleRecord::receiptLine(entry, lines.at(i), products.current(writes, i)));
    const auto standing = writes.firstRow(recordNow);
    if (!standing)
        return ended(Edited::Outcome::Gone, Result::failed(Reason::recordGone()));
    if (renumbered && writes.count(numberHeld) != 0)
        return refusedWith(SalesNumber::storedMessage());
    // Another workstation gave the record a key meanwhile, or drew the same
    // one: saved again with what is stored now.
    if (storedText(standing->value(0)) != storedKey || (keyless && writes.count(keyHeld) != 0)) {
        transaction.rollback();
        if (attempt >= Db::saveAttempts)
            return ended(Edited::Outcome::Failed, Result::failed(Reason::busy()));
        return saveOnce(db, saleId, entry, now, attempt + 1);
    }

    const Result committed = transaction.commit();
    if (!committed)
        return ended(Edited::Outcome::Failed, committed);

    edited.outcome = Edited::Outcome::Saved;
    edited.receipt.time = now;
    edited.receipt.memberNumber = entry.memberNumber;
    edited.receipt.memberName = entry.memberName;
    edited.receipt.total = entry.marketTotal;
    edited.receipt.discounted = entry.discountedTotal;
    return edited;
}

Edited save(Db::Connection db, qint64 saleId, const SaleEntry &entry, const QDateTime &now)
{
    return Db::retried(db, [&] { return saveOnce(db, saleId, entry, now); });
}

QString savedMessage()
{
    return QStringLiteral("销售记录修改操作成功！");
}

} // namespace SaleEdit
