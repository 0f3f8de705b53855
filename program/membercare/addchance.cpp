/*
 * Records a points exchange for one member. The member comes through the member boxes and the date
 * defaults to today. save builds the form values by hand, checks them, and passes them with the
 * operator's name to PointsExchange::save. The outcome decides the path: too few points and a
 * deleted member each stop with their own message, and a failed write shows why. Only a saved
 * exchange closes the dialog, confirms it and asks the notifier for the ChanceList list.
 */
#include "addchance.h"

#include "memberboxes.h"
#include "pointsexchange.h"

#include "shared/data/state/appstate.h"
#include "shared/data/values/clock.h"
#include "shared/data/values/conversions.h"
#include "shared/data/state/notifier.h"
#include "shared/ui/imagebutton.h"
#include "shared/ui/messages.h"
#include "shared/ui/unsuresave.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// The unnamed caption after the points box starts at 2355: the box's left 1440 plus its width 855
// plus 60.
const Layout::Table &controls()
{
    using namespace Layout;
    using D = CareDialog;
    static const Table table = {
        D::labelBefore("兑换时间", 1440, 450),
        {DateBox, "salesdate", {}, 1440, 450, 1575, 300},
        {CheckBox, "GK", "公开", 3480, 480, 735, 255},
        D::labelBefore("使用积分", 1440, 840),
        {FigureBox, "Chance_No", {}, 1440, 840, 855, 285},
        {Label, {}, "分", 2355, 840, 300, 285},
        D::labelBefore("兑换礼品", 1440, 1200),
        {TextBox, "chance_title", {}, 1440, 1200, 2775, 285},
        D::labelBefore("会员姓名", 1440, 1560),
        {TextBox, "CustName", {}, 1440, 1560, 1695, 285},
        D::memberPicker("command3", 3240, 1500, 360, 360),
        D::labelBefore("备 注", 1440, 2040),
        {LinesBox, "QtContent", {}, 1440, 2040, 2895, 855},
        {Button, "Command1", "保存", 2040, 3000, 735, 330},
        {Button, "Command2", "关闭", 3240, 3000, 735, 330},
        {Hidden, "KH_ID", {}, 240, 2520, 615, 285},
    };
    return table;
}

} // namespace

// MemberBoxes is given the visible name box and the hidden KH_ID box to fill, with CustName and
// the command3 picker as the boxes it works from.
AddChance::AddChance(QWidget *parent)
    : CareDialog(QStringLiteral("新建兑换记录"), 4830, 4140, controls(), parent)
    , m_member(new MemberBoxes(this,
                               {{QStringLiteral("CustName"), MemberBoxes::Field::Name},
                                {QStringLiteral("KH_ID"), MemberBoxes::Field::Id}},
                               QStringLiteral("CustName"), QStringLiteral("command3")))
{
    auto *member = control<QLineEdit>("CustName");
    // Read-only, so the member cannot be typed into the box.
    member->setReadOnly(true);
    member->setFont(QFont()); // the member box keeps the program's own font
    m_member->takeOverFromDetailDialog();
    // The exchange date starts as today; the user may change it before saving.
    control<QDateEdit>("salesdate")->setDate(Clock::today());
    connect(control<ImageButton>("Command1"), &ImageButton::clicked, this, &AddChance::save);
    connect(control<ImageButton>("Command2"), &ImageButton::clicked, this, &QWidget::close);
}

void AddChance::save()
{
    // Values are keyed by control name. The date goes in ISO form and GK as "1" or "0", the text
    // forms the check and the save receive.
    const FormValues v = {
        {QStringLiteral("CustName"), control<QLineEdit>("CustName")->text()},
        {QStringLiteral("chance_title"), control<QLineEdit>("chance_title")->text()},
        {QStringLiteral("Chance_No"), control<QLineEdit>("Chance_No")->text()},
        {QStringLiteral("KH_ID"), control<QLineEdit>("KH_ID")->text()},
        {QStringLiteral("salesdate"), Convert::isoDate(control<QDateEdit>("salesdate")->date())},
        {QStringLiteral("QtContent"), control<QPlainTextEdit>("QtContent")->toPlainText()},
        {QStringLiteral("GK"), control<QCheckBox>("GK")->isChecked() ? QStringLiteral("1") : QStringLiteral("0")},
    };
    // A failed check shows its message and nothing is written.
    if (!passes(PointsExchange::check(v)))
        return;
    Db::Connection db = databaseForSave();
    if (!db.isValid())
        return;
    PointsExchange::Outcome outcome;
    // When UnsureSave::run returns false, the save ends here. Otherwise outcome holds what
    // PointsExchange::save reported.
    if (!UnsureSave::run(this, outcome, [&] { return PointsExchange::save(db, v, appState().OperatorName); }))
        return;
    // Every outcome other than Saved returns, so only a saved exchange reaches the closing steps.
    switch (outcome.kind) {
    // Too few points is a plain information box, not a save failure; the dialog stays open for a
    // smaller amount.
    case PointsExchange::Outcome::NotEnoughPoints:
        Messages::information(this, PointsExchange::notEnoughPoints());
        return;
    // A member deleted meanwhile is reported as a failed save with its own reason.
    case PointsExchange::Outcome::MemberGone:
        writeFailed(PointsExchange::memberGone());
        return;
    case PointsExchange::Outcome::Failed:
        writeFailed(outcome.error);
        return;
    case PointsExchange::Outcome::Saved:
        break;
    }
    // After closing, the confirmation has no parent, and the ChanceList request carries no
    // arguments.
    close();
    Messages::information(nullptr, QStringLiteral("兑换积分录入操作成功！"));
    notifier().listRequested(QStringLiteral("ChanceList"), {});
}

QList<QWidget *> AddChance::saveButtons() const
{
    // Only Command1 is named, so the close button is not counted among the save buttons.
    return OpeningReads::named(this, {"Command1"});
}
