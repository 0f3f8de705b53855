/*
 * Lets the user enter a new supplier in the shared supplier form. The save reads the boxes,
 * requires a name and passes the Suppliers checks, then adds the row through UnsureSave. On
 * success it closes and opens the supplier list, refreshed so the new supplier shows.
 */
#include "frmgysadd.h"

#include "frmgys.h"
#include "supplierform.h"
#include "suppliers.h"

#include "shared/data/sessions/database.h"
#include "shared/ui/formrecord.h"
#include "shared/ui/imagebutton.h"
#include "shared/ui/messages.h"
#include "shared/ui/unsuresave.h"
#include "shared/ui/windowregistry.h"

frmGysAdd::frmGysAdd(QWidget *parent)
    : SkinnedDialog(QStringLiteral("增加供应商"), SupplierForm::widthTwips, SupplierForm::heightTwips, "Image1",
                    "Image2", parent)
{
    SupplierForm::build(this);
    connect(findChild<ImageButton *>(QStringLiteral("command1")), &ImageButton::clicked, this, &frmGysAdd::save);
}

frmGysAdd::SaveOutcome frmGysAdd::save()
{
    const FormValues values = FormRecord::read(this, Suppliers::table());
    if (!Suppliers::hasName(values)) {
        Messages::information(this, Suppliers::nameMissingMessage());
        return SaveOutcome::Stopped;
    }
    // Unlike the editor, the check gets no loaded values, since nothing was loaded.
    if (const QString refused = Suppliers::refusal(values); !refused.isEmpty()) {
        Messages::critical(this, refused, windowTitle());
        return SaveOutcome::Stopped;
    }
    QString error;
    Db::Connection db = Db::inUse(&error);
    // added starts as a no-database failure carrying the open error; when the connection is
    // invalid the add is skipped and this is the failure shown.
    Result added = Result::failed(Reason::noDatabase(), error);
    // When UnsureSave::run returns false the save ends as Failed here, without a second message.
    if (db.isValid() && !UnsureSave::run(this, added, [&] { return Suppliers::add(db, values); }))
        return SaveOutcome::Failed;
    if (!added) {
        Messages::saveFailed(this, added.error);
        return SaveOutcome::Failed;
    }
    Messages::information(this, Suppliers::savedMessage());
    close();
    // open creates or raises the list window and then rereads it, so the new supplier shows even
    // if the list was closed.
    WindowRegistry::open<frmGYS>()->DataGridFresh();
    return SaveOutcome::Saved;
}

QList<QWidget *> frmGysAdd::saveButtons() const
{
    return OpeningReads::named(this, {"command1"});
}
