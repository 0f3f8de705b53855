/*
 * The feedback edit dialog. The constructor takes the feedback id from CurrentRecordId once, and
 * load() fills the boxes from that feedback and its member. save() checks the values against the
 * operator's rights and updates the same id. It then points CurrentRecordId at the feedback's
 * member before closing.
 */
#include "servicedetal.h"

#include "caremember.h"
#include "caretime.h"
#include "feedbackrecord.h"

#include "shared/data/state/appstate.h"
#include "shared/data/values/clock.h"
#include "shared/data/sessions/database.h"
#include "shared/data/sessions/dbtrouble.h"
#include "shared/data/saves/result.h"
#include "shared/ui/pickedlist.h"
#include "shared/ui/messages.h"
#include "shared/ui/unsuresave.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

const FeedbackDialog::Grid grid = {1320, 3360, 4620, 1740, 6420, 570, 360, 1050, 2400};

} // namespace

ServiceDetal::ServiceDetal(QWidget *parent)
    : FeedbackDialog(QStringLiteral("修改服务反馈"), 6930, 5145, grid, Kind::Detail, parent)
    , m_id(appState().CurrentRecordId.idOf(RecordKind::Feedback))
{
    control<QLineEdit>("CustName")->setToolTip(QStringLiteral("双击弹出客户资料"));
    // The owner is shown, never edited.
    control<QLineEdit>("field4")->setEnabled(false);
    load();
}

void ServiceDetal::load()
{
    // When no feedback is named, only the lists are filled and the boxes stay empty.
    if (m_id <= 0) {
        readFailed(fillLists());
        return;
    }
    QString openError;
    Db::Connection db = Db::inUse(&openError);
    QString error;
    const auto row = FeedbackRecord::load(db, m_id, &error);
    if (!row) {
        fillLists();
        // A feedback that is gone is not reported; any other read failure is.
        if (error != Reason::recordGone())
            readFailed(Db::readFailureToShow(db, error, openError));
        return;
    }
    auto stored = [&row](const char *column) { return row->value(QLatin1String(column)).toString(); };
    // A member that is found fills the number, name and id. One that is not found and has no error
    // leaves them empty, and loading goes on. A read error ends loading before the lists are
    // filled.
    if (const auto member = CareMember::find(db, row->value(QStringLiteral("companyid")), &error)) {
        control<QLineEdit>("CustName")->setText(member->number);
        control<QLineEdit>("service_connect")->setText(member->name);
        control<QLineEdit>("KH_ID")->setText(member->id);
    } else if (!error.isEmpty()) {
        readFailed(error);
        return;
    }
    readFailed(fillLists(stored("service_type"), stored("service_product")));
    control<QLineEdit>("service_Begintime")->setText(CareTime::shown(row->value(QStringLiteral("service_Begintime"))));
    // The name entered with the feedback, when it has one.
    if (!stored("service_connect").isEmpty())
        control<QLineEdit>("service_connect")->setText(stored("service_connect"));
    control<QPlainTextEdit>("description")->setPlainText(stored("description"));
    for (const char *text : {"field1", "field2", "field3"})
        control<QLineEdit>(text)->setText(stored(text));
    // The end time is shown only for a finished feedback; otherwise the checkbox and end date keep
    // their defaults.
    if (stored("service_end") == FeedbackRecord::finished()) {
        control<QCheckBox>("service_end")->setChecked(true);
        control<QLineEdit>("service_endtime")->setText(CareTime::shown(row->value(QStringLiteral("service_endtime"))));
    }
    control<QCheckBox>("GK")->setChecked(stored("service_gk") == QLatin1String("1"));
    control<QLineEdit>("field4")->setText(stored("service_CZZ"));
}

void ServiceDetal::save()
{
    const FormValues v = values();
    const QDate today = Clock::today();
    if (!passes(FeedbackRecord::checkEdit(v, appState().UserRights, today)))
        return;
    Db::Connection db = databaseForSave();
    if (!db.isValid())
        return;
    Result written;
    if (!UnsureSave::run(this, written, [&] { return FeedbackRecord::update(db, m_id, v, today, PickedList::picks(this)); }))
        return;
    // A failed update is reported and the dialog stays open.
    if (!written) {
        writeFailed(written.error);
        return;
    }
    // The member of the feedback, for whatever opens a member next.
    const auto member = GetCompanyId(db, control<QLineEdit>("CustName")->text());
    // The member is looked up again by the number in CustName; when none is found, the id becomes
    // 0.
    appState().CurrentRecordId = {RecordKind::Member, member.value_or(0)};
    close();
    Messages::information(nullptr, QStringLiteral("反馈已成功修改"));
}
