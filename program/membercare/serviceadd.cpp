/*
 * The add-feedback dialog. The constructor fills the choice lists, proposes today as the start
 * date and takes over the member of a detail dialog. save() checks and inserts the feedback, then
 * asks for the feedback list to be shown.
 */
#include "serviceadd.h"

#include "feedbackrecord.h"
#include "memberboxes.h"

#include "shared/data/state/appstate.h"
#include "shared/data/values/clock.h"
#include "shared/data/values/conversions.h"
#include "shared/data/state/notifier.h"
#include "shared/ui/pickedlist.h"
#include "shared/ui/messages.h"
#include "shared/ui/unsuresave.h"

#include <QCheckBox>
#include <QLineEdit>

namespace {

const FeedbackDialog::Grid grid = {1320, 3120, 4380, 1620, 5910, 570, 375, 1200, 2040};

} // namespace

ServiceAdd::ServiceAdd(QWidget *parent)
    : FeedbackDialog(QStringLiteral("增加投诉建议"), 6405, 5445, grid, Kind::Add, parent)
{
    control<QLineEdit>("CustName")->setToolTip(QStringLiteral("双击调出客户资料"));
    readFailed(fillLists());
    control<QLineEdit>("service_Begintime")->setText(Convert::shortDate(Clock::today()));
    // Ticking the finished box proposes today as the end date; unticking it clears the date.
    connect(control<QCheckBox>("service_end"), &QCheckBox::toggled, this, [this](bool finished) {
        control<QLineEdit>("service_endtime")->setText(finished ? Convert::shortDate(Clock::today()) : QString());
    });
    m_member->takeOverFromDetailDialog();
}

void ServiceAdd::save()
{
    const FormValues v = values();
    const QDate today = Clock::today();
    if (!passes(FeedbackRecord::checkAdd(v, today)))
        return;
    Db::Connection db = databaseForSave();
    if (!db.isValid())
        return;
    CareRows::Inserted written;
    // When UnsureSave::run returns false, or inserted() does not accept the outcome, the dialog
    // stays open.
    if (!UnsureSave::run(this, written, [&] { return FeedbackRecord::insert(db, v, appState().OperatorName, today, PickedList::picks(this)); }))
        return;
    if (!inserted(written))
        return;
    close();
    Messages::information(nullptr, QStringLiteral("反馈反馈已成功加入"));
    // The list is requested by name with no arguments, so the list named ServiceList is shown
    // after each successful add.
    notifier().listRequested(QStringLiteral("ServiceList"), {});
}
