/*
 * Shows one stored member in an editable dialog and writes edits back. The constructor builds the
 * controls, wires the buttons, the pop-up menu and the notifier, applies rights and loads the
 * member named by CurrentRecordId. load fills the boxes and keeps a snapshot in m_loaded, which
 * save passes to readCheckedMemberForm and detailWrite. Several detail dialogs may be open at
 * once: a file-wide list keeps them in the order last used, and becomeCurrent and forget keep
 * appState().MemberDetailWindow on the latest one. save copies a newly chosen photo, updates the
 * row, and removes whichever photo copy the outcome leaves unnamed.
 */
#include "frmcustdetail.h"

#include "checkedform.h"
#include "chosenfile.h"
#include "lookuplists.h"
#include "memberfiles.h"
#include "memberhistorytabs.h"
#include "memberrecord.h"
#include "photobox.h"

#include "shared/data/state/appstate.h"
#include "shared/data/values/clock.h"
#include "shared/data/sessions/database.h"
#include "shared/data/state/notifier.h"
#include "shared/data/state/rights.h"
#include "shared/ui/desktop.h"
#include "shared/ui/filepicker.h"
#include "shared/ui/formrecord.h"
#include "shared/ui/imagebutton.h"
#include "shared/ui/layouttable.h"
#include "shared/ui/messages.h"
#include "shared/ui/openers.h"
#include "shared/ui/pickedlist.h"
#include "shared/ui/rightcheck.h"
#include "shared/ui/unsuresave.h"
#include "shared/ui/windowregistry.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>

namespace {

const Layout::Table &controls()
{
    using namespace Layout;
    // Built once and shared. After load, text1 holds the member id, picpath holds a newly chosen
    // photo path and picpath2 holds the stored attachment name.
    static const Table table = {
        {Frame, "basic", "会员基本信息", 90, 570, 7800, 2400},
        {Label, {}, "会员编号", 90, 270, 870, 300, "basic"},
        {TextBox, "HY_NO", {}, 960, 270, 1560, 300, "basic"},
        {Label, {}, "会员姓名", 2610, 270, 870, 300, "basic"},
        {TextBox, "HY_XM", {}, 3480, 270, 1140, 300, "basic"},
        {ComboBox, "HY_XB", "男|女", 4650, 270, 630, 300, "basic"},
        {Label, {}, "手机", 5370, 270, 960, 300, "basic"},
        {TextBox, "HY_Mobil", {}, 6330, 270, 1380, 300, "basic"},
        {Label, {}, "电话", 90, 600, 870, 300, "basic"},
        {LinesBox, "HY_DH", {}, 960, 600, 1560, 630, "basic"},
        {Label, {}, "会员类别", 2610, 600, 870, 300, "basic"},
        {ListBox, "HY_LB", {}, 3480, 600, 1800, 300, "basic"},
        {Label, {}, "消费模式", 5370, 600, 960, 300, "basic"},
        {ListBox, "HY_KLX", {}, 6330, 600, 1380, 300, "basic"},
        {Label, {}, "优惠方式", 2610, 930, 870, 300, "basic"},
        {TextBox, "HY_YHFS", {}, 3480, 930, 1800, 300, "basic"},
        {Label, {}, "会员卡状态", 5370, 930, 960, 300, "basic"},
        {ComboBox, "HY_KZT", "可用|不可用", 6330, 930, 1380, 300, "basic"},
        {Label, {}, "办卡日期", 90, 1260, 870, 300, "basic"},
        {TextBox, "HY_BKRQ", {}, 960, 1260, 1560, 300, "basic"},
        {Label, {}, "到期日期", 2610, 1260, 870, 300, "basic"},
        {TextBox, "HY_DQRQ", {}, 3480, 1260, 1800, 300, "basic"},
        {CheckBox, "HY_DQTX", "到期提醒", 5370, 1260, 2340, 300, "basic"},
        {Label, {}, "备注", 90, 1590, 870, 300, "basic"},
        {LinesBox, "HY_BZ", {}, 960, 1590, 4320, 630, "basic"},
        {CheckBox, "HY_SJ", "按消费自动升级", 5370, 1590, 2340, 300, "basic"},
        {Button, "command2", "附件", 5370, 1920, 900, 330, "basic"},
        {Frame, "other", "客户其它可选项", 90, 3030, 5220, 1980},
        {Label, {}, "生日", 90, 270, 750, 300, "other"},
        {TextBox, "HY_SR", {}, 840, 270, 1710, 300, "other"},
        {Label, {}, "职业", 2640, 270, 750, 300, "other"},
        {TextBox, "HY_ZY", {}, 3390, 270, 1710, 300, "other"},
        {Label, {}, "Email", 90, 600, 750, 300, "other"},
        {TextBox, "HY_Email", {}, 840, 600, 1710, 300, "other"},
        {Label, {}, "邮编", 2640, 600, 750, 300, "other"},
        {TextBox, "HY_YB", {}, 3390, 600, 1710, 300, "other"},
        {Label, {}, "证件类型", 90, 930, 750, 300, "other"},
        {ListBox, "HY_ZJ", "身份证|护照|港澳通行证|军官证|学生证|驾驶证|其它", 840, 930, 1710, 300, "other"},
        {Label, {}, "证件号", 2640, 930, 750, 300, "other"},
        {TextBox, "HY_ZJH", {}, 3390, 930, 1710, 300, "other"},
        {Label, {}, "地址", 90, 1260, 750, 300, "other"},
        {TextBox, "HY_DZ", {}, 840, 1260, 4260, 300, "other"},
        {Label, {}, "推荐人", 90, 1590, 750, 300, "other"},
        {TextBox, "HY_TJR", {}, 840, 1590, 1710, 300, "other"},
        {CheckBox, "HY_GK", "公开", 2640, 1590, 1000, 300, "other"},
        {Frame, "money", "会员财务信息", 5400, 3030, 2490, 1980},
        {Label, {}, "帐户余额", 90, 300, 840, 300, "money"},
        {FigureBox, "HY_YE", "0", 960, 300, 1410, 300, "money"},
        {Label, {}, "积    分", 90, 690, 840, 300, "money"},
        {FigureBox, "HY_JF", "0", 960, 690, 1410, 300, "money"},
        {Label, {}, "总 消 费", 90, 1080, 840, 300, "money"},
        {FigureBox, "HY_ZJE", "0", 960, 1080, 1410, 300, "money"},
        {Label, {}, "剩余次数", 90, 1470, 840, 300, "money"},
        {FigureBox, "HY_CS", "0", 960, 1470, 1410, 300, "money"},
        // Upper right: the photo with its commands below it.
        {Custom, "Image1", {}, 8250, 660, 1440, 1770, {}, [](QWidget *p) -> QWidget * { return new PhotoBox(p); }},
        {Button, "Command4", "选择照片", 8250, 2550, 1440, 360},
        {Button, "command1", "保存", 8250, 3030, 1440, 360},
        {Custom, "SSTab1", {}, 90, 5130, 9930, 3090, {}, [](QWidget *p) -> QWidget * { return new MemberHistoryTabs(p); }},
        {Hidden, "text1", {}, 0, 0, 0, 0},
        {Hidden, "picpath", {}, 0, 0, 0, 0},
        {Hidden, "picpath2", {}, 0, 0, 0, 0},
    };
    return table;
}

// The boxes that only an operator with b_work may change.
const QStringList &cardBoxes()
{
    // applyRights disables these six when the operator lacks b_work, and save tells detailWrite
    // whether b_work is held.
    static const QStringList boxes = {QStringLiteral("HY_YE"),   QStringLiteral("HY_JF"),   QStringLiteral("HY_ZJE"),
                                      QStringLiteral("HY_CS"),   QStringLiteral("HY_BKRQ"), QStringLiteral("HY_DQRQ")};
    return boxes;
}

// The items of the pop-up menu "新建": each opens an add dialog for the member.
struct PopUpItem
{
    const char *name;
    const char *caption;
};
const QList<PopUpItem> &popUpItems()
{
    // Each name becomes its QAction's object name and is passed to Openers::run when that action
    // is chosen.
    static const QList<PopUpItem> items = {
        {"frmsal", "新建消费记录"}, {"mnuaction", "新建交往记录"}, {"mnuNewCZ", "会员充值"}, {"mnuhyfk", "新建会员反馈"}};
    return items;
}

// The detail dialogs open now, the one used last at the end.
QList<frmCustDetail *> &openDialogs()
{
    // The list holds raw pointers. A dialog joins only after a member has loaded, and forget,
    // called from closeEvent and from the destructor, takes it out again.
    static QList<frmCustDetail *> dialogs;
    return dialogs;
}

// A stored row without the columns that hold no value: their boxes keep
// their design values. A drop-down list shows its stored text even when it
// is none of its items (PickedList::showStored), so that a save never writes
// an empty type or another card kind over what the member has.
QSqlRecord shownPart(QSqlRecord row)
{
    // Walking from the end keeps the indices still to visit valid while fields are removed.
    // Example: with five fields and nulls at 1 and 3, index 3 goes first and then index 1, leaving
    // three fields.
    for (int i = row.count() - 1; i >= 0; --i) {
        if (row.isNull(i))
            row.remove(i);
    }
    return row;
}

} // namespace

frmCustDetail::frmCustDetail(QWidget *parent)
    : SkinnedDialog(QStringLiteral("客户资料"), 10200, 9100, "Image2", "Image3", parent)
{
    Layout::build(this, controls());
    for (const char *amount : {"HY_YE", "HY_JF", "HY_ZJE", "HY_CS"})
        findChild<QLineEdit *>(QLatin1String(amount))->setAlignment(Qt::AlignRight);
    // HY_ZJ starts with no type selected, so a member without a stored type shows none.
    findChild<QComboBox *>(QStringLiteral("HY_ZJ"))->setCurrentIndex(-1);
    m_photo = findChild<PhotoBox *>(QStringLiteral("Image1"));
    m_photoPath = findChild<QLineEdit *>(QStringLiteral("picpath"));
    m_attachment = findChild<QLineEdit *>(QStringLiteral("picpath2"));
    // The history tabs are given a member only at the end of a successful load.
    m_history = findChild<MemberHistoryTabs *>(QStringLiteral("SSTab1"));

    auto button = [this](const char *name) { return findChild<ImageButton *>(QLatin1String(name)); };
    connect(button("command1"), &ImageButton::clicked, this, &frmCustDetail::save);
    connect(button("Command4"), &ImageButton::clicked, this, &frmCustDetail::choosePhoto);
    connect(button("command2"), &ImageButton::clicked, this, &frmCustDetail::openAttachment);

    // The menu is owned by the dialog and is reused for every right-click and every history-tab
    // request.
    m_newMenu = new QMenu(QStringLiteral("新建"), this);
    m_newMenu->setObjectName(QStringLiteral("mnunew"));
    for (const PopUpItem &item : popUpItems()) {
        QAction *action = m_newMenu->addAction(QString::fromUtf8(item.caption));
        const QString name = QLatin1String(item.name);
        action->setObjectName(name);
        // The name is captured by value, so each action runs its own item.
        connect(action, &QAction::triggered, this, [this, name] { runPopUpItem(name); });
    }
    // Right-clicks on the three frames reach eventFilter, which shows the menu.
    for (const char *frame : {"basic", "other", "money"})
        findChild<QGroupBox *>(QLatin1String(frame))->installEventFilter(this);
    connect(m_history, &MemberHistoryTabs::menuRequested, this, &frmCustDetail::popUpMenu);

    // Every open detail dialog receives this signal; only the one that is current closes.
    connect(&notifier(), &Notifier::memberDetailCloseRequested, this, [this] {
        if (appState().MemberDetailWindow == this)
            close();
    });

    // Rights are applied before load, so the boxes are disabled even when the load fails.
    applyRights();
    // A CurrentRecordId naming no member gives 0, which load ignores, leaving memberId() at 0.
    load(appState().CurrentRecordId.idOf(RecordKind::Member));
}

frmCustDetail::~frmCustDetail()
{
    // forget returns at once when closeEvent has already removed this dialog.
    forget();
}

void frmCustDetail::openCurrent()
{
    // With a dialog already open, it keeps its member and CurrentRecordId is not read again.
    if (WindowRegistry::isOpen<frmCustDetail>()) {
        // The open dialog keeps the member it shows.
        WindowRegistry::open<frmCustDetail>();
        return;
    }
    // Creating the dialog runs its constructor, which loads the member; an id of 0 means nothing
    // was found, and the dialog is closed.
    frmCustDetail *dialog = WindowRegistry::load<frmCustDetail>();
    if (dialog->memberId() == 0) {
        dialog->close();
        return;
    }
    WindowRegistry::open<frmCustDetail>();
}

void frmCustDetail::openForCall()
{
    // loadExtra gives a dialog besides any already open, so a call can show a second member; it is
    // shown directly instead of through WindowRegistry::open.
    frmCustDetail *dialog = WindowRegistry::loadExtra<frmCustDetail>();
    if (dialog->memberId() == 0) {
        dialog->close();
        return;
    }
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void frmCustDetail::applyRights()
{
    // Every operator may read a member; the card boxes and the attachment
    // need their rights.
    const bool mayChangeCard = Rights::has(QStringLiteral("b_work"));
    for (const QString &box : cardBoxes())
        findChild<QLineEdit *>(box)->setEnabled(mayChangeCard);
    // Without b_hist the attachment button is off; openAttachment checks the right again.
    findChild<ImageButton *>(QStringLiteral("command2"))->setEnabled(Rights::has(QStringLiteral("b_hist")));
}

void frmCustDetail::load(qint64 memberId)
{
    // Zero names no member; the form stays as built and the dialog is not listed.
    if (memberId == 0)
        return;
    QString openError;
    Db::Connection db = Db::inUse(&openError);
    // One error string gathers both list reads and the row read; the row is read only when the
    // lists were read without error.
    QString error;
    // Each entry with its key, by which the save finds it again.
    auto *memberType = findChild<QComboBox *>(QStringLiteral("HY_LB"));
    PickedList::fill(memberType, LookupLists::offered(db, LookupLists::List::MemberTypes, &error));
    memberType->setCurrentIndex(-1);
    PickedList::fill(findChild<QComboBox *>(QStringLiteral("HY_KLX")),
                     LookupLists::offered(db, LookupLists::List::CardKinds, &error));

    const std::optional<QSqlRecord> row = error.isEmpty() ? MemberRecord::read(db, memberId, &error) : std::nullopt;
    if (!row) {
        // A member deleted meanwhile leaves the form empty; a database that
        // cannot be read says so, and nothing is saved over the member.
        if (error != Reason::recordGone())
            OpeningReads::readFailed(this, Db::readFailureToShow(db, error, openError));
        // Returning here keeps m_memberId at 0, so openCurrent and openForCall close the dialog.
        return;
    }
    // Null columns are dropped first, so their boxes keep the values from the layout table.
    FormRecord::fill(this, shownPart(*row), MemberRecord::table());
    // Long texts show from their start.
    for (QLineEdit *box : findChildren<QLineEdit *>())
        box->home(false);

    // The photo column holds a stored name, which MemberFiles::storedPath turns into a path; an
    // empty name leaves the photo box as built.
    const QString photo = row->value(QStringLiteral("HY_pic")).toString();
    if (!photo.isEmpty())
        m_photo->showFile(MemberFiles::storedPath(photo, MemberFiles::Kind::Photo));
    // picpath2 keeps the stored attachment name for openAttachment. picpath is cleared, so a save
    // copies a photo only after choosePhoto.
    m_attachment->setText(row->value(QStringLiteral("HY_Attfile")).toString());
    m_photoPath->clear();
    findChild<QLineEdit *>(QStringLiteral("text1"))->setText(QString::number(memberId));

    m_memberId = memberId;
    // The snapshot is read back from the boxes after all filling, so it holds what the operator
    // starts from.
    m_loaded = FormRecord::read(this, MemberRecord::table());
    openDialogs().append(this);
    // The newly loaded dialog becomes the current one and moves to the end of the list.
    becomeCurrent();
    m_history->setMember(memberId);
}

frmCustDetail::SaveOutcome frmCustDetail::save()
{
    // The right is checked on every save, apart from the button state, and Stopped leaves the
    // entries in place.
    if (!Rights::has(QStringLiteral("e_cust"))) {
        Messages::critical(this, QStringLiteral("您无权修改客户资料"), QStringLiteral("保存客户资料"));
        return SaveOutcome::Stopped;
    }
    // An earlier save whose outcome was open is found out first, before the
    // chosen photo is copied.
    Result written;
    // Stored finishes through saved() without a new write; Open fails without trying again.
    switch (UnsureSave::findOutEarlier(this, written)) {
    case UnsureSave::Earlier::Open: return SaveOutcome::Failed;
    case UnsureSave::Earlier::Stored: return saved();
    case UnsureSave::Earlier::None: break;
    }
    const CheckedMemberForm form = readCheckedMemberForm(this, m_loaded);
    // A Refused stop maps to Stopped and any other stop to Failed.
    if (form.stop != CheckedMemberForm::Stop::None)
        return form.stop == CheckedMemberForm::Stop::Refused ? SaveOutcome::Stopped : SaveOutcome::Failed;
    const FormValues &values = form.values;
    Db::Connection db = form.db;
    // The member loaded, whatever CurrentRecordId names by now.
    RowValues row = MemberRecord::detailWrite(values, m_loaded, appState().OperatorName, Clock::today(),
                                              Rights::has(QStringLiteral("b_work")));
    QString newPhoto;
    // picpath is empty unless a photo was chosen since load. A failed copy is reported by
    // copyChosenFile, and the row then leaves its photo column unset.
    if (!m_photoPath->text().isEmpty()) {
        newPhoto = copyChosenFile(this, m_photoPath->text(), MemberFiles::Kind::Photo);
        if (!newPhoto.isEmpty())
            row.setValue(MemberFiles::column(MemberFiles::Kind::Photo), newPhoto);
    }
    QString previousPhoto;
    // update writes the row by m_memberId and returns, in previousPhoto, the photo name the row
    // held before.
    if (!UnsureSave::run(this, written, [&] { return MemberRecord::update(db, m_memberId, row, PickedList::picks(this), &previousPhoto);
                         }))
        return SaveOutcome::Failed;
    // A refused update removes the new copy and keeps the old photo, so no file stays behind that
    // no row names.
    if (!written) {
        if (!newPhoto.isEmpty())
            MemberFiles::removeCopy(newPhoto, MemberFiles::Kind::Photo);
        Messages::saveFailed(this, written.error);
        return SaveOutcome::Failed;
    }
    // The replaced photo goes once the row names the new one.
    if (!newPhoto.isEmpty() && !previousPhoto.isEmpty() && previousPhoto != newPhoto)
        MemberFiles::removeCopy(previousPhoto, MemberFiles::Kind::Photo);
    return saved();
}

frmCustDetail::SaveOutcome frmCustDetail::saved()
{
    // The message is shown with this dialog as parent while it is still open; the notifier is told
    // before the dialog closes.
    Messages::information(this, QStringLiteral("客户资料修改成功！"));
    notifier().memberChanged(m_memberId);
    close();
    return SaveOutcome::Saved;
}

void frmCustDetail::choosePhoto()
{
    const QString path = FilePicker::openFileName(this, MemberFiles::photoFilter());
    if (path.isEmpty())
        return;
    // A file that is no picture is still taken; the box just does not show it.
    m_photoPath->setText(path);
    m_photo->showFile(path);
}

void frmCustDetail::openAttachment()
{
    // Its button is off without the right; the attachment asks itself.
    if (!RightCheck::allowed(this, QStringLiteral("b_hist")))
        return;
    const QString path = MemberFiles::storedPath(m_attachment->text(), MemberFiles::Kind::Attachment);
    if (!path.isEmpty())
        Desktop::openFile(path);
}

void frmCustDetail::popUpMenu(const QPoint &globalPos)
{
    // popup returns at once; the chosen action then triggers runPopUpItem.
    m_newMenu->popup(globalPos);
}

void frmCustDetail::runPopUpItem(const QString &item)
{
    // The add dialog takes this dialog's member while it loads; then this
    // dialog closes without saving. An item whose dialog does not exist does
    // nothing.
    becomeCurrent();
    // When Openers::run returns false, the detail dialog stays open.
    if (Openers::run(item))
        close();
}

void frmCustDetail::becomeCurrent()
{
    // A dialog without a member never becomes current.
    if (m_memberId == 0)
        return;
    // Removing and then appending moves an existing entry to the end without listing it twice.
    openDialogs().removeOne(this);
    openDialogs().append(this);
    appState().MemberDetailWindow = this;
}

void frmCustDetail::forget()
{
    // removeOne fails for a dialog that was never listed or was already forgotten, which makes the
    // second call, from the destructor, do nothing.
    if (!openDialogs().removeOne(this))
        return;
    // The pointer is replaced only when it named this dialog or has become null; another dialog
    // that is current stays current. The replacement is the dialog used most recently, or null
    // when none is left.
    if (appState().MemberDetailWindow == this || appState().MemberDetailWindow.isNull())
        appState().MemberDetailWindow = openDialogs().isEmpty() ? nullptr : openDialogs().last();
}

bool frmCustDetail::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        // Only the three frames have this filter. A right press is consumed so the frame never
        // sees it, and every other event goes to the base filter.
        const auto *press = static_cast<QMouseEvent *>(event);
        if (press->button() == Qt::RightButton) {
            popUpMenu(press->globalPosition().toPoint());
            return true;
        }
    }
    return SkinnedDialog::eventFilter(watched, event);
}

void frmCustDetail::changeEvent(QEvent *event)
{
    // Activating a window makes it current, so the detail dialog activated last is the one the add
    // dialogs take.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        becomeCurrent();
    SkinnedDialog::changeEvent(event);
}

void frmCustDetail::closeEvent(QCloseEvent *event)
{
    // Forgetting on close, not only on destruction, stops a dialog that is closed but not yet
    // destroyed from staying current.
    forget();
    SkinnedDialog::closeEvent(event);
}

QList<QWidget *> frmCustDetail::saveButtons() const
{
    // command1 is the only button here that writes.
    return OpeningReads::named(this, {"command1"});
}
