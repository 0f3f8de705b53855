#pragma once

#include "shared/data/sessions/connection.h"
#include "shared/data/saves/formvalues.h"


class QWidget;

// Where a member dialog's save starts: the form's values once they pass the
// member checks, and the database to write them to.
struct CheckedMemberForm
{
    enum class Stop {
        None,    // go on and write
        Refused, // a check refused the values
        Failed,  // the database cannot be opened
    };
    Stop stop = Stop::None;
    FormValues values;
    Db::Connection db;
};

// Reads the member boxes of `form`; when a check refuses them or the database
// cannot be opened, the operator is told why. `loaded`: the detail dialog's
// boxes as it loaded them (see MemberRecord::check).
CheckedMemberForm readCheckedMemberForm(QWidget *form, const FormValues &loaded = {});
