#include "memberrecord.h"

#include "shared/conversions.h"
#include "shared/database.h"

#include <QSqlError>
#include <QSqlQuery>

namespace MemberRecord {

namespace {

// Boxes whose trimmed text goes into the column of the same name, always.
const QStringList &plainBoxes()
{
    static const QStringList boxes = {
        QStringLiteral("HY_NO"),  QStringLiteral("HY_XM"),    QStringLiteral("HY_XB"),  QStringLiteral("HY_DH"),
        QStringLiteral("HY_Mobil"), QStringLiteral("HY_LB"),  QStringLiteral("HY_KLX"), QStringLiteral("HY_YHFS"),
        QStringLiteral("HY_KZT"), QStringLiteral("HY_BZ"),    QStringLiteral("HY_SR"),  QStringLiteral("HY_ZY"),
        QStringLiteral("HY_YB"),  QStringLiteral("HY_Email"), QStringLiteral("HY_ZJ"),  QStringLiteral("HY_ZJH"),
        QStringLiteral("HY_DZ"),  QStringLiteral("HY_TJR"),
    };
    return boxes;
}

// The card dates and amounts.
const QStringList &cardBoxes()
{
    static const QStringList boxes = {QStringLiteral("HY_BKRQ"), QStringLiteral("HY_DQRQ"), QStringLiteral("HY_YE"),
                                      QStringLiteral("HY_JF"),   QStringLiteral("HY_ZJE"),  QStringLiteral("HY_CS")};
    return boxes;
}

QString flag(bool ticked)
{
    return ticked ? QStringLiteral("1") : QStringLiteral("0");
}

bool isBlankOrDate(const QString &text)
{
    return text.trimmed().isEmpty() || Convert::isDate(text);
}

} // namespace

QString checkTitle()
{
    return QStringLiteral("输入错误");
}

CheckOutcome check(const Boxes &boxes)
{
    auto stop = [](const QString &message) { return CheckOutcome{false, message}; };
    if (boxes.text(QStringLiteral("HY_XM")).trimmed().isEmpty())
        return stop(QStringLiteral("姓名不能为空"));
    if (!isBlankOrDate(boxes.text(QStringLiteral("HY_DQRQ"))))
        return stop(QStringLiteral("到期日期非法"));
    if (!isBlankOrDate(boxes.text(QStringLiteral("HY_BKRQ"))))
        return stop(QStringLiteral("办卡日期非法"));
    if (!isBlankOrDate(boxes.text(QStringLiteral("HY_SR"))))
        return stop(QStringLiteral("生日非法"));
    if (!Convert::isNumber(boxes.text(QStringLiteral("HY_YE"))))
        return stop(QStringLiteral("余额并非数字"));
    if (!Convert::isNumber(boxes.text(QStringLiteral("HY_JF"))))
        return stop(QStringLiteral("积分并非数字"));
    if (!Convert::isNumber(boxes.text(QStringLiteral("HY_ZJE"))))
        return stop(QStringLiteral("总金额并非数字"));
    if (!Convert::isNumber(boxes.text(QStringLiteral("HY_CS"))))
        return stop(QStringLiteral("次数并非数字"));
    if (boxes.HY_DQTX && boxes.text(QStringLiteral("HY_BKRQ")).trimmed().isEmpty())
        return stop(QString());
    return {};
}

RowValues columnWrite(const Boxes &boxes, const QString &operatorName, const QDate &today, CardColumns cardColumns)
{
    RowValues row(*Schema::mainTable(QStringLiteral("company")));
    // The column lookup ignores case, so the box HY_Email lands in HY_email.
    for (const QString &box : plainBoxes())
        row.setText(box, boxes.text(box));
    if (cardColumns == CardColumns::Write) {
        for (const QString &box : cardBoxes())
            row.setText(box, boxes.text(box));
    }
    row.setValue(QStringLiteral("HY_SJ"), flag(boxes.HY_SJ));
    row.setValue(QStringLiteral("HY_DQTX"), flag(boxes.HY_DQTX));
    row.setValue(QStringLiteral("HY_GK"), flag(boxes.HY_GK));
    row.setValue(QStringLiteral("HY_CZZ"), operatorName);
    row.setValue(QStringLiteral("HY_CJSJ"), Convert::isoDate(today));
    return row;
}

bool numberExists(QSqlDatabase db, const QString &number)
{
    const auto found = Db::scalar(db, {QStringLiteral("select count(*) from company where HY_NO = ?"), {number.trimmed()}});
    return found && found->toLongLong() > 0;
}

std::optional<qint64> insert(QSqlDatabase db, const RowValues &row, QString *error)
{
    QSqlQuery q(db);
    if (!db.isValid() || !Db::exec(q, row.insertSql())) {
        if (error)
            *error = db.isValid() ? q.lastError().text() : QStringLiteral("数据库未打开");
        return std::nullopt;
    }
    return q.lastInsertId().toLongLong();
}

} // namespace MemberRecord
