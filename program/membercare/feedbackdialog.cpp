/*
 * Builds the feedback dialogs, detail and new alike, from one layout computed from a Grid. The
 * Detail kind only changes two captions. MemberBoxes then ties the member number, name and hidden
 * key boxes to the member. values reads the feedback table's controls through FormRecord and adds
 * the two member boxes and GK. fillLists fills the type and product lists and returns the error to
 * show. saveButtons names command1.
 */
#include "feedbackdialog.h"

#include "feedbackrecord.h"
#include "memberboxes.h"

#include "members/lookuplists.h"
#include "shared/data/sessions/database.h"
#include "shared/ui/formrecord.h"
#include "shared/ui/imagebutton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace {

Layout::Table controls(const FeedbackDialog::Grid &g, FeedbackDialog::Kind kind)
{
    using namespace Layout;
    const bool detail = kind == FeedbackDialog::Kind::Detail;
    // Both columns use the gap between the right column's caption start and its boxes, less 60.
    // For example, rightLabel 3600 and rightBox 4800 give captions 1140 wide.
    const int labelWidth = g.rightBox - g.rightLabel - 60;
    // Rows are evenly spaced. For example, firstTop 360 and rowStep 360 put row 2 at 1080.
    auto top = [&g](int row) { return g.firstTop + row * g.rowStep; };
    auto left = [&](const char *caption, int row) {
        return CareDialog::labelBefore(caption, g.leftBox, top(row), labelWidth);
    };
    auto right = [&](const char *caption, int row) {
        return CareDialog::labelBefore(caption, g.rightBox, top(row), labelWidth);
    };
    // The details box runs from the left boxes to the right edge of the 360-wide picker.
    const int fullWidth = g.pickerLeft + 360 - g.leftBox;
    // The buttons sit 180 below the details box, which starts on row 6.
    const int buttonsTop = top(6) + g.detailsHeight + 180;
    // The member number box ends 60 before the picker, which sits 30 above its row. KH_ID has zero
    // size, so it is never seen.
    return {
        left("反馈时间", 0),
        {TextBox, "service_Begintime", {}, g.leftBox, top(0), g.boxWidth, 285},
        right("会员编号", 0),
        {TextBox, "CustName", {}, g.rightBox, top(0), g.pickerLeft - 60 - g.rightBox, 285},
        CareDialog::memberPicker("command2", g.pickerLeft, top(0) - 30, 360, 345),
        left("会员姓名", 1),
        {TextBox, "service_connect", {}, g.leftBox, top(1), g.boxWidth, 285},
        right("反馈类型", 1),
        {ListBox, "service_type", {}, g.rightBox, top(1), g.boxWidth, 330},
        {CheckBox, "service_end", "服务结束", g.leftBox, top(2), g.boxWidth, 285},
        right("结束时间", 2),
        {TextBox, "service_endtime", {}, g.rightBox, top(2), g.boxWidth, 285},
        left("相关产品", 3),
        {ListBox, "service_product", {}, g.leftBox, top(3), g.boxWidth, 330},
        {CheckBox, "GK", "公开", g.rightBox, top(3), g.boxWidth, 285},
        left("服务地点", 4),
        {TextBox, "field1", {}, g.leftBox, top(4), g.boxWidth, 285},
        right("自定义字段2", 4),
        {TextBox, "field2", {}, g.rightBox, top(4), g.boxWidth, 285},
        left("自定义字段3", 5),
        {TextBox, "field3", {}, g.leftBox, top(5), g.boxWidth, 285},
        right(detail ? "操作者" : "自定义字段4", 5),
        {TextBox, "field4", {}, g.rightBox, top(5), g.boxWidth, 285},
        left(detail ? "相关细节" : "反馈内容", 6),
        {LinesBox, "description", {}, g.leftBox, top(6), fullWidth, g.detailsHeight},
        {Button, "command1", "保存", g.buttonsLeft, buttonsTop, 735, 330},
        {Button, "command3", "关闭", g.buttonsLeft + 1500, buttonsTop, 735, 330},
        {Hidden, "KH_ID", {}, 0, 0, 0, 0},
    };
}

} // namespace

// MemberBoxes maps CustName to the member's number, service_connect to the name and KH_ID to the
// id.
FeedbackDialog::FeedbackDialog(const QString &caption, int widthTwips, int heightTwips, const Grid &grid, Kind kind,
                               QWidget *parent)
    : CareDialog(caption, widthTwips, heightTwips, controls(grid, kind), parent)
    , m_member(new MemberBoxes(this,
                               {{QStringLiteral("CustName"), MemberBoxes::Field::Number},
                                {QStringLiteral("service_connect"), MemberBoxes::Field::Name},
                                {QStringLiteral("KH_ID"), MemberBoxes::Field::Id}},
                               QStringLiteral("CustName"), QStringLiteral("command2")))
{
    connect(control<ImageButton>("command1"), &ImageButton::clicked, this, &FeedbackDialog::save);
    connect(control<ImageButton>("command3"), &ImageButton::clicked, this, &QWidget::close);
}

FormValues FeedbackDialog::values() const
{
    // Starts from the feedback table's controls as FormRecord reads them, then sets the member
    // boxes and GK under their own names.
    FormValues v = FormRecord::read(this, FeedbackRecord::table());
    for (const char *box : {"KH_ID", "CustName"})
        v.insert(QLatin1String(box), control<QLineEdit>(box)->text());
    // GK is written as "1" or "0", the same text form AddChance uses.
    v.insert(QStringLiteral("GK"), control<QCheckBox>("GK")->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    return v;
}

QString FeedbackDialog::fillLists(const QString &type, const QString &product)
{
    QString openError;
    // The lists are filled even when the database did not open. An invalid connection then turns
    // the report into one that includes openError.
    Db::Connection db = Db::inUse(&openError);
    QString error;
    // type and product become the current entries, and each is selected only when its list holds
    // it.
    fillList(control<QComboBox>("service_type"), LookupLists::offered(db, LookupLists::List::FeedbackTypes, &error), type);
    fillList(control<QComboBox>("service_product"), FeedbackRecord::products(db, &error), product);
    // An empty result means both lists were read, and readFailed ignores it.
    return db.isValid() ? error : Db::readFailureToShow(db, error, openError);
}

QList<QWidget *> FeedbackDialog::saveButtons() const
{
    // Only command1 is named, so the close button is not counted among the save buttons.
    return OpeningReads::named(this, {"command1"});
}
