#include "saleedit.h"

#include "membercard.h"
#include "salesnumber.h"
#include "storedtext.h"

#include "shared/data/conversions.h"
#include "shared/data/database.h"
#include "shared/data/dbtrouble.h"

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
    // from the first catalogue product of that name, when there is one.
    Db::Query q(db);
    QList<SaleLine> lines;
    if (!q.exec({QStringLiteral("select b.productname,"
                                " (select a.description from product a where a.product = b.productname"
                                " order by a.id limit 1),"
                                " b.price, b.Yfprice, b.num, b.jifen from SalesMX b"
                                " where b.indexflag = ? order by b.id"),
                 {key}})) {
        if (error)
            *error = readFailure(db, q);
        return std::nullopt;
    }
    while (q.next()) {
        lines.append({storedText(q.value(0)), storedText(q.value(1)), storedText(q.value(2)), storedText(q.value(3)),
                      storedText(q.value(4)), storedText(q.value(5))});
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

static Edited saveOnce(Db::Connection db, qint64 saleId, const SaleEntry &entry, const QDateTime &now)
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

    Db::Transaction transaction(db, Db::Lock::Immediate);
    if (!transaction.isActive())
        return ended(Edited::Outcome::Failed, transaction.failure());

    const auto exists = SaleRecord::memberExists(db, *memberId);
    if (!exists)
        return ended(Edited::Outcome::Failed, Db::readFailed(db));
    if (!*exists)
        return ended(Edited::Outcome::NoMember);

    // Deleted meanwhile on another workstation: nothing is written.
    Db::Query record(db);
    if (!record.exec({QStringLiteral("select indexflag, Sal_NO from sales where Sal_ID = ?"), {saleId}}))
        return ended(Edited::Outcome::Failed, Db::readFailed(db));
    if (!record.next())
        return ended(Edited::Outcome::Gone, Result::failed(Reason::recordGone()));
    QString key = storedText(record.value(0));
    const QString number = storedText(record.value(1));
    record.finish();

    // A number changed to one another consumption holds would make two of it.
    if (entry.number.trimmed() != number) {
        const auto stored = SalesNumber::isStored(db, entry.number.trimmed(), saleId);
        if (!stored)
            return ended(Edited::Outcome::Failed, Db::readFailed(db));
        if (*stored)
            return refusedWith(SalesNumber::storedMessage());
    }

    RowValues head = SaleRecord::headerRow(entry, *memberId);
    if (key.trimmed().isEmpty()) {
        key = SaleRecord::newKey(db);
        head.setValue(QStringLiteral("indexflag"), key);
    } else {
        const Result removed = Db::run(db, {QStringLiteral("delete from SalesMX where indexflag = ?"), {key}});
        if (!removed)
            return ended(Edited::Outcome::Failed, removed);
    }
    const Result updated = Db::run(db, head.updateSql({QStringLiteral("Sal_ID = ?"), {saleId}}));
    if (!updated)
        return ended(Edited::Outcome::Failed, updated);

    Edited edited;
    for (const SaleLines::Stored &line : SaleLines::stored(entry.lines, entry.loadedLines)) {
        const Result written = SaleRecord::writeLine(db, entry, line, *memberId, key, edited.receipt);
        if (!written)
            return ended(Edited::Outcome::Failed, written);
    }
    SaleRecord::readShop(db, edited.receipt, edited.printFontSize);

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
