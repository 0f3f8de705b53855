/*
 * Reads, checks and writes the member row of table company for the member dialogs. check runs the
 * input rules in a fixed order and returns the first failure. columnWrite turns the dialog's
 * values into a RowValues, and detailWrite builds on it, adding only the card columns whose boxes
 * changed since the dialog loaded. update and insert both hand that row to saveRow with the two
 * picked list columns; update also reads the old photo name in the same exchange and passes it
 * back only when the save succeeds. read and numberExists are single queries that return nothing
 * when the database cannot be read.
 */
#include "memberrecord.h"

#include "shared/data/values/conversions.h"
#include "shared/data/saves/currentoperator.h"
#include "shared/data/sessions/database.h"
#include "shared/data/sessions/dbtrouble.h"
#include "shared/data/saves/exchange.h"
#include "lookuplists.h"
#include "shared/data/saves/numberrange.h"
#include "shared/data/names/textmatch.h"
#include "shared/data/names/shownname.h"

#include <QSqlError>

namespace MemberRecord {

namespace {

// Columns whose trimmed text is written, always.
const QStringList &plainColumns()
{
    // Eighteen columns, built once on the first call; HY_XM among them goes through ShownName in
    // columnWrite, every other one is only trimmed.
    static const QStringList columns = {
        QStringLiteral("HY_NO"),  QStringLiteral("HY_XM"),    QStringLiteral("HY_XB"),  QStringLiteral("HY_DH"),
        QStringLiteral("HY_Mobil"), QStringLiteral("HY_LB"),  QStringLiteral("HY_KLX"), QStringLiteral("HY_YHFS"),
        QStringLiteral("HY_KZT"), QStringLiteral("HY_BZ"),    QStringLiteral("HY_SR"),  QStringLiteral("HY_ZY"),
        QStringLiteral("HY_YB"),  QStringLiteral("HY_email"), QStringLiteral("HY_ZJ"),  QStringLiteral("HY_ZJH"),
        QStringLiteral("HY_DZ"),  QStringLiteral("HY_TJR"),
    };
    return columns;
}

// The card dates and amounts.
const QStringList &cardColumns()
{
    // Kept apart from the plain columns so that CardColumns::Keep can leave them out and
    // detailWrite can add each one back only when its box changed.
    static const QStringList columns = {QStringLiteral("HY_BKRQ"), QStringLiteral("HY_DQRQ"), QStringLiteral("HY_YE"),
                                        QStringLiteral("HY_JF"),   QStringLiteral("HY_ZJE"),  QStringLiteral("HY_CS")};
    return columns;
}

// A check box's value: "1" ticked, anything else not.
QString flag(const FormValues &values, const QString &column)
{
    // Only the exact text "1" counts as ticked; any other text, an empty one included, gives "0",
    // so the stored switch is always "1" or "0".
    return values.value(column) == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0");
}

bool isBlankOrDate(const QString &text)
{
    // A date box may be left empty, and whitespace alone counts as empty: "  " passes without
    // reaching Convert::isDate, while "abc" must parse and fails.
    return text.trimmed().isEmpty() || Convert::isDate(text);
}

} // namespace

// Every column write and every number range in this file is resolved against this definition.
const TableDef &table()
{
    return *Schema::mainTable(QStringLiteral("company"));
}

QString checkTitle()
{
    return QStringLiteral("输入错误");
}

CheckOutcome check(const FormValues &values, const FormValues &loaded)
{
    auto stop = [](const QString &message) { return CheckOutcome{false, message}; };
    // The checks run in this order and the first failure wins: name, expiry date, issue date,
    // birthday, the four amounts, then the reminder rule. A name that ShownName reduces to
    // nothing, such as spaces alone, is refused.
    if (ShownName::of(values.value(QStringLiteral("HY_XM"))).isEmpty())
        return stop(QStringLiteral("姓名不能为空"));
    if (!isBlankOrDate(values.value(QStringLiteral("HY_DQRQ"))))
        return stop(QStringLiteral("到期日期非法"));
    if (!isBlankOrDate(values.value(QStringLiteral("HY_BKRQ"))))
        return stop(QStringLiteral("办卡日期非法"));
    if (!isBlankOrDate(values.value(QStringLiteral("HY_SR"))))
        return stop(QStringLiteral("生日非法"));
    // Each amount a number, and one its column holds exactly; a box that
    // still shows what the detail dialog loaded is not the operator's.
    for (const auto &[column, what] : {std::pair{"HY_YE", "余额"}, std::pair{"HY_JF", "积分"},
                                       std::pair{"HY_ZJE", "总金额"}, std::pair{"HY_CS", "次数"}}) {
        const QString typed = values.value(QLatin1String(column));
        // The comparison is trimmed on both sides: a loaded "100.00" and a typed " 100.00 " count
        // as untouched and are skipped, even if that value would now fail the number rule.
        if (loaded.contains(QLatin1String(column)) && loaded.value(QLatin1String(column)).trimmed() == typed.trimmed())
            continue;
        const QString notNumber = QString::fromUtf8(what) + QStringLiteral("并非数字");
        // The range comes from the column's own definition through NumberRange, so a typed amount
        // is held to what that column can store; the same message is passed twice, once for text
        // that is no number and once for an empty box.
        const NumberBox box{QString::fromUtf8(what), *NumberRange::ofColumn(table(), QLatin1String(column)), false,
                            notNumber, notNumber};
        if (const QString refused = box.read(typed).refusal; !refused.isEmpty())
            return stop(refused);
    }
    // Checked last, so any other failure is reported before this silent stop.
    if (values.value(QStringLiteral("HY_DQTX")) == QLatin1String("1") && values.value(QStringLiteral("HY_BKRQ")).trimmed().isEmpty())
        return stop(QString());
    return {};
}

// The row is built as plain columns, then card columns unless Keep, then the three switches, the
// owner and HY_CJSJ; HY_CJSJ is set to `today` in every row built here, including the rows that
// update() writes.
RowValues columnWrite(const FormValues &values, const QString &operatorName, const QDate &today, CardColumns cards)
{
    // The member dialogs store each box trimmed, the name as the eye reads it.
    RowValues row(table());
    for (const QString &column : plainColumns())
        row.setText(column, column == QLatin1String("HY_XM") ? ShownName::of(values.value(column)) : values.value(column).trimmed());
    if (cards == CardColumns::Write) {
        for (const QString &column : cardColumns())
            row.setText(column, values.value(column).trimmed());
    }
    for (const char *column : {"HY_SJ", "HY_DQTX", "HY_GK"})
        row.setValue(QLatin1String(column), flag(values, QLatin1String(column)));
    CurrentOperator::setOwner(row, QStringLiteral("HY_CZZ"), operatorName);
    row.setValue(QStringLiteral("HY_CJSJ"), Convert::isoDate(today));
    return row;
}

RowValues detailWrite(const FormValues &values, const FormValues &loaded, const QString &operatorName,
                      const QDate &today, bool mayWriteCard)
{
    // The row starts without card columns, so a card column reaches it only when the operator may
    // write it and its box changed.
    RowValues row = columnWrite(values, operatorName, today, CardColumns::Keep);
    if (!mayWriteCard)
        return row;
    for (const QString &column : cardColumns()) {
        const QString now = values.value(column).trimmed();
        // For example, a loaded " 50 " and a typed "50" count as equal and are skipped, while a
        // loaded 50 and a typed 60 writes 60.
        if (now != loaded.value(column).trimmed())
            row.setText(column, now);
    }
    return row;
}

std::optional<QSqlRecord> read(Db::Connection db, qint64 memberId, QString *error)
{
    Db::Query q(db);
    // An invalid connection and a failed query both come back as the read-failure message.
    if (!db.isValid() || !q.exec({QStringLiteral("select * from company where HY_ID = ?"), {memberId}})) {
        if (error)
            *error = Db::readFailure(db, DbTrouble::said(q.lastError()));
        return std::nullopt;
    }
    // No row means no member has this key; that is reported as Reason::recordGone, apart from a
    // read failure.
    if (!q.next()) {
        if (error)
            *error = Reason::recordGone();
        return std::nullopt;
    }
    return q.record();
}

const QList<PickedColumn> &pickedColumns()
{
    // Each entry pairs a list column with the held list it picks from and the caption of its box.
    static const QList<PickedColumn> columns = {
        {QStringLiteral("HY_LB"), LookupLists::heldList(LookupLists::List::MemberTypes), QStringLiteral("会员类别")},
        {QStringLiteral("HY_KLX"), LookupLists::heldList(LookupLists::List::CardKinds), QStringLiteral("消费模式")},
    };
    return columns;
}

Result update(Db::Connection db, qint64 memberId, const RowValues &row, const Picks &picks, QString *previousPhoto)
{
    // The photo the row names before the write, read with it.
    Db::Exchange::Step photo;
    // Both lambdas capture photo and before by reference and run inside saveRow: reads queues the
    // photo query in the write exchange, and judge reads its answer once the write has run.
    QString before;
    const RowSave save{
        .where = BoundSql{QStringLiteral("HY_ID = ?"), {memberId}},
        .columns = pickedColumns(),
        .picks = picks,
        .reads = [&](Db::Exchange &writes) {
            photo = writes.read({QStringLiteral("select HY_pic from company where HY_ID = ?"), {memberId}});
        },
        .judge = [&](const Db::Exchange &writes, Db::Exchange::Step written) -> std::optional<Result> {
            const auto row = writes.firstRow(photo);
            // The save fails unless the photo query found the row and the update changed exactly
            // one row; a member deleted meanwhile gives neither.
            if (!row || writes.outcome(written).changes != 1)
                return Result::failed(Reason::recordGone());
            before = row->value(0).toString();
            return std::nullopt;
        },
    };
    const Result written = saveRow(db, row, save);
    // before is handed out only for a successful save; on failure *previousPhoto keeps whatever
    // the caller put in it.
    if (written && previousPhoto)
        *previousPhoto = before;
    return written;
}

std::optional<bool> numberExists(Db::Connection db, const QString &number)
{
    // By the rule names are read by: "Ｚ１" or Z1 with an invisible
    // character inside is the number Z1.
    const auto found = Db::scalar(db, BoundSql{QStringLiteral("select count(*) from company where "), {}}
                                          + TextMatch::equal(Dialect::of(db), QStringLiteral("HY_NO"), number.trimmed()));
    // Nothing from Db::scalar means the count could not be read, which is kept apart from a count
    // of zero.
    if (!found)
        return std::nullopt;
    // Any count above zero means the number is taken, so numbers already stored twice still give
    // true.
    return found->toLongLong() > 0;
}

Result insert(Db::Connection db, const RowValues &row, const Picks &picks)
{
    // With no where clause saveRow appends a row rather than rewriting one, and with no reads or
    // judge step no earlier row is consulted.
    return saveRow(db, row, {.where = std::nullopt, .columns = pickedColumns(), .picks = picks});
}

} // namespace MemberRecord
