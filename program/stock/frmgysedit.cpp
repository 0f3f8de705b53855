/*
 * Edits the supplier of the list's current row. The constructor takes that row's key and loads the
 * supplier into the shared form plus a hidden GYS_ID box. It keeps the key and the boxes as
 * loaded, so the save writes to that supplier, passing the loaded values along. openCurrent
 * constructs the editor first and opens it only when the load found a supplier. A supplier deleted
 * meanwhile is told and the list reread.
 */
#include "frmgysedit.h"

#include "frmgys.h"
#include "supplierform.h"
#include "suppliers.h"

#include "shared/data/sessions/database.h"
#include "shared/ui/formrecord.h"
#include "shared/ui/imagebutton.h"
#include "shared/ui/layouttable.h"
#include "shared/ui/messages.h"
#include "shared/ui/unsuresave.h"
#include "shared/ui/windowregistry.h"

#include <QLineEdit>

namespace {

// Shared by load and save whenever the supplier's row is not there.
QString goneMessage()
{
    return QStringLiteral("记录不存在，请刷新列表");
}

} // namespace

frmGysEdit::frmGysEdit(QWidget *parent)
    : SkinnedDialog(QStringLiteral("修改供应商资料"), SupplierForm::widthTwips, SupplierForm::heightTwips, "Image1",
                    "Image2", parent)
{
    SupplierForm::build(this);
    // A hidden box named GYS_ID is added next to the form's visible boxes.
    Layout::build(this, {{Layout::Hidden, "GYS_ID", {}, 0, 0, 0, 0}});
    connect(findChild<ImageButton *>(QStringLiteral("command1")), &ImageButton::clicked, this, &frmGysEdit::save);
    const frmGYS *list = WindowRegistry::find<frmGYS>();
    // With no list open, or no current row, load gets 0 and the editor stays without a supplier.
    load(list ? list->currentSupplierId() : 0);
}

void frmGysEdit::openCurrent()
{
    // An open editor is only brought forward; it keeps the supplier it loaded, not the list's
    // present row.
    if (WindowRegistry::isOpen<frmGysEdit>()) {
        WindowRegistry::open<frmGysEdit>();
        return;
    }
    frmGysEdit *editor = WindowRegistry::load<frmGysEdit>();
    // The constructor has already run load; a supplier id of 0 means nothing was loaded, and the
    // user has already been told.
    if (editor->supplierId() == 0) {
        editor->close();
        return;
    }
    WindowRegistry::open<frmGysEdit>();
}

void frmGysEdit::load(qint64 id)
{
    QString error;
    // Id 0 skips the read; a missing row with no error text counts as gone rather than as a
    // failure.
    const auto row = id ? Suppliers::read(Db::inUse(), id, &error) : std::nullopt;
    if (!row) {
        if (!error.isEmpty())
            Messages::critical(this, error, windowTitle());
        else
            Messages::information(this, goneMessage());
        return;
    }
    // A column without a value leaves its box as the dialog starts it.
    QSqlRecord shown = *row;
    // Fields are removed from the end so the indexes still to visit keep their place.
    for (int i = shown.count() - 1; i >= 0; --i) {
        if (shown.value(i).isNull())
            shown.remove(i);
    }
    FormRecord::fill(this, shown, Suppliers::table());
    // home(false) moves each cursor to the start, so long texts show their beginning.
    for (QLineEdit *box : findChildren<QLineEdit *>())
        box->home(false);
    // m_id is set only after a successful fill, so a failed load leaves 0, which openCurrent
    // checks.
    m_id = id;
    // m_loaded is read back from the boxes, not from the row, so it compares like with like
    // against what save reads.
    m_loaded = FormRecord::read(this, Suppliers::table());
}

frmGysEdit::SaveOutcome frmGysEdit::save()
{
    const FormValues values = FormRecord::read(this, Suppliers::table());
    if (!Suppliers::hasName(values)) {
        Messages::information(this, Suppliers::nameMissingMessage());
        return SaveOutcome::Stopped;
    }
    if (const QString refused = Suppliers::refusal(values, m_loaded); !refused.isEmpty()) {
        Messages::critical(this, refused, windowTitle());
        return SaveOutcome::Stopped;
    }
    QString error;
    Db::Connection db = Db::inUse(&error);
    Result why = Result::failed(Reason::noDatabase(), error);
    // written starts as Failed, so when the connection is invalid and the update is skipped, the
    // no-database reason in why is what the user sees.
    Suppliers::Written written = Suppliers::Written::Failed;
    if (db.isValid()
        && !UnsureSave::run(this, written, [&] { return Suppliers::update(db, m_id, values, m_loaded, &why); }))
        return SaveOutcome::Failed;
    switch (written) {
    case Suppliers::Written::Gone:
        // Deleted on another workstation since it was loaded.
        Messages::information(this, goneMessage());
        // find rather than open: the list is reread only if it is already open.
        if (frmGYS *list = WindowRegistry::find<frmGYS>())
            list->DataGridFresh();
        return SaveOutcome::Stopped;
    case Suppliers::Written::Failed:
        Messages::saveFailed(this, why.error);
        return SaveOutcome::Failed;
    case Suppliers::Written::Done:
        break;
    }
    Messages::information(this, Suppliers::savedMessage());
    close();
    // Unlike the Gone case, open creates the list if it is closed before rereading it.
    WindowRegistry::open<frmGYS>()->DataGridFresh();
    return SaveOutcome::Saved;
}

QList<QWidget *> frmGysEdit::saveButtons() const
{
    return OpeningReads::named(this, {"command1"});
}
