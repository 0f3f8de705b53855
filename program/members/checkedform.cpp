/*
 * Reads a member form's boxes, runs MemberRecord::check against the values as loaded, then opens
 * the database, telling the operator of any refusal or failure. Stop says where it ended.
 */
#include "checkedform.h"

#include "memberrecord.h"

#include "shared/data/sessions/database.h"
#include "shared/ui/formrecord.h"
#include "shared/ui/messages.h"

CheckedMemberForm readCheckedMemberForm(QWidget *form, const FormValues &loaded)
{
    CheckedMemberForm out;
    out.values = FormRecord::read(form, MemberRecord::table());
    const MemberRecord::CheckOutcome checked = MemberRecord::check(out.values, loaded);
    if (!checked.passed) {
        // A refusal that carries an empty message stops the save without a message box.
        if (!checked.message.isEmpty())
            Messages::critical(form, checked.message, MemberRecord::checkTitle());
        out.stop = CheckedMemberForm::Stop::Refused;
        return out;
    }
    QString error;
    out.db = Db::inUse(&error);
    // out.db is returned invalid with Stop::Failed, so callers must check stop before writing.
    if (!out.db.isValid()) {
        Messages::saveFailed(form, Result::failed(Reason::noDatabase(), error).error);
        out.stop = CheckedMemberForm::Stop::Failed;
    }
    return out;
}
