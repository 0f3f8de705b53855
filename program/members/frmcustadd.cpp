/*
 * Builds the new-member dialog from a layout table, prefills its lookup lists, dates and the last
 * call's number, and on save writes one member row. save first settles an earlier write whose
 * outcome stayed unknown. It then checks the form, asks about a member number already stored,
 * copies any chosen photo and attachment, and inserts the row; the copies are deleted again when
 * the insert is refused. saved closes the dialog and tells the notifier, and saveAndNew follows
 * save with a fresh dialog from WindowRegistry. The hidden boxes picpath and picpath2 carry the
 * chosen source paths from the choose methods to copyChosenFiles.
 */
#include "frmcustadd.h"

#include "checkedform.h"
#include "chosenfile.h"
#include "lookuplists.h"
#include "memberfiles.h"
#include "memberrecord.h"
#include "photobox.h"

#include "shared/data/state/appstate.h"
#include "shared/data/values/clock.h"
#include "shared/data/values/conversions.h"
#include "shared/data/sessions/database.h"
#include "shared/data/state/notifier.h"
#include "shared/ui/filepicker.h"
#include "shared/ui/formrecord.h"
#include "shared/ui/imagebutton.h"
#include "shared/ui/layouttable.h"
#include "shared/ui/messages.h"
#include "shared/ui/pickedlist.h"
#include "shared/ui/unsuresave.h"
#include "shared/ui/windowregistry.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

const Layout::Table &controls()
{
    using namespace Layout;
    // The table is built once and shared by every dialog. Its box names are the object names that
    // the constructor, load and the save look up, and each entry that gives a frame name as its
    // last field belongs to that frame.
    static const Table table = {
        {Frame, "basic", "会员基本信息", 90, 570, 5280, 2970},
        {Label, {}, "会员编号", 90, 270, 930, 300, "basic"},
        {TextBox, "HY_NO", {}, 1020, 270, 1500, 300, "basic"},
        {Label, {}, "会员姓名", 2580, 270, 840, 300, "basic"},
        {TextBox, "HY_XM", {}, 3420, 270, 900, 300, "basic"},
        {ComboBox, "HY_XB", "男|女", 4350, 270, 780, 300, "basic"},
        {Label, {}, "电话", 90, 600, 930, 300, "basic"},
        {LinesBox, "HY_DH", {}, 1020, 600, 1500, 630, "basic"},
        {Label, {}, "手机", 2580, 600, 840, 300, "basic"},
        {TextBox, "HY_Mobil", {}, 3420, 600, 1710, 300, "basic"},
        {Label, {}, "会员类别", 2580, 930, 840, 300, "basic"},
        {ListBox, "HY_LB", {}, 3420, 930, 1710, 300, "basic"},
        {Label, {}, "消费模式", 90, 1260, 930, 300, "basic"},
        {ListBox, "HY_KLX", {}, 1020, 1260, 1500, 300, "basic"},
        {Label, {}, "优惠方式", 2580, 1260, 840, 300, "basic"},
        {TextBox, "HY_YHFS", {}, 3420, 1260, 1710, 300, "basic"},
        {Label, {}, "办卡日期", 90, 1590, 930, 300, "basic"},
        {TextBox, "HY_BKRQ", {}, 1020, 1590, 1500, 300, "basic"},
        {Label, {}, "到期日期", 2580, 1590, 840, 300, "basic"},
        {TextBox, "HY_DQRQ", {}, 3420, 1590, 1710, 300, "basic"},
        {Label, {}, "会员卡状态", 90, 1920, 930, 300, "basic"},
        {ComboBox, "HY_KZT", "可用|不可用", 1020, 1920, 1500, 300, "basic"},
        {CheckBox, "HY_DQTX", "到期提醒", 2550, 1920, 1050, 300, "basic"},
        {CheckBox, "HY_SJ", "按消费自动升级", 3600, 1920, 1620, 300, "basic"},
        {Label, {}, "备注", 90, 2250, 930, 300, "basic"},
        {LinesBox, "HY_BZ", {}, 1020, 2250, 3090, 630, "basic"},
        {Button, "Image2", "附件", 4230, 2385, 900, 360, "basic"},
        {Frame, "money", "会员财务信息", 90, 3600, 5280, 990},
        {Label, {}, "帐户余额", 90, 270, 930, 300, "money"},
        {FigureBox, "HY_YE", "0", 1020, 270, 1680, 300, "money"},
        {Label, {}, "积分", 2730, 270, 810, 300, "money"},
        {FigureBox, "HY_JF", "0", 3540, 270, 1650, 300, "money"},
        {Label, {}, "总消费", 90, 600, 930, 300, "money"},
        {FigureBox, "HY_ZJE", "0", 1020, 600, 1680, 300, "money"},
        {Label, {}, "剩余次数", 2730, 600, 810, 300, "money"},
        {FigureBox, "HY_CS", "0", 3540, 600, 1650, 300, "money"},
        {Frame, "other", "客户其它可选项", 90, 4650, 5280, 1320},
        {Label, {}, "生日", 90, 270, 450, 300, "other"},
        {TextBox, "HY_SR", {}, 540, 270, 1050, 300, "other"},
        {Label, {}, "职业", 1680, 270, 750, 300, "other"},
        {TextBox, "HY_ZY", {}, 2430, 270, 1080, 300, "other"},
        {Label, {}, "Email", 3600, 270, 600, 300, "other"},
        {TextBox, "HY_Email", {}, 4200, 270, 930, 300, "other"},
        {Label, {}, "邮编", 90, 600, 450, 300, "other"},
        {TextBox, "HY_YB", {}, 540, 600, 1050, 300, "other"},
        {Label, {}, "证件类型", 1680, 600, 750, 300, "other"},
        {ComboBox, "HY_ZJ", "身份证|护照|港澳通行证|军官证|学生证|驾驶证|其它", 2430, 600, 1080, 300, "other"},
        {Label, {}, "证件号", 3600, 600, 600, 300, "other"},
        {TextBox, "HY_ZJH", {}, 4200, 600, 930, 300, "other"},
        {Label, {}, "地址", 90, 930, 450, 300, "other"},
        {TextBox, "HY_DZ", {}, 540, 930, 2220, 300, "other"},
        {Label, {}, "推荐人", 2850, 930, 600, 300, "other"},
        {TextBox, "HY_TJR", {}, 3450, 930, 870, 300, "other"},
        {CheckBox, "HY_GK", "公开", 4410, 930, 780, 300, "other"},
        // Right of the frames: the photo, then the commands.
        {Custom, "Image1", {}, 5430, 660, 1440, 1770, {}, [](QWidget *p) -> QWidget * { return new PhotoBox(p); }},
        {Button, "Command4", "选择照片", 5430, 2520, 1440, 360},
        {Button, "command2", "保存并新建", 5430, 4350, 1440, 360},
        {Button, "command1", "保存", 5430, 4830, 1440, 360},
        {Button, "command3", "关闭", 5430, 5310, 1440, 360},
        {Hidden, "picpath", {}, 0, 0, 0, 0},
        {Hidden, "picpath2", {}, 0, 0, 0, 0},
    };
    return table;
}

} // namespace

frmCustAdd::frmCustAdd(QWidget *parent)
    : SkinnedDialog(QStringLiteral("新增客户资料"), 7065, 6885, "Image3", "Image4", parent)
{
    // Every findChild below depends on this build having created the named control; a name missing
    // from the table would make findChild return null.
    Layout::build(this, controls());
    // The four amount boxes, which the table starts at "0", are right-aligned.
    for (const char *amount : {"HY_YE", "HY_JF", "HY_ZJE", "HY_CS"})
        findChild<QLineEdit *>(QLatin1String(amount))->setAlignment(Qt::AlignRight);
    m_photo = findChild<PhotoBox *>(QStringLiteral("Image1"));
    m_photoPath = findChild<QLineEdit *>(QStringLiteral("picpath"));
    m_attachmentPath = findChild<QLineEdit *>(QStringLiteral("picpath2"));

    // Buttons are found by the names given in the table; command3 only closes the dialog, with no
    // save.
    auto button = [this](const char *name) { return findChild<ImageButton *>(QLatin1String(name)); };
    connect(button("Image2"), &ImageButton::clicked, this, &frmCustAdd::chooseAttachment);
    connect(button("Command4"), &ImageButton::clicked, this, &frmCustAdd::choosePhoto);
    connect(button("command2"), &ImageButton::clicked, this, &frmCustAdd::saveAndNew);
    connect(button("command1"), &ImageButton::clicked, this, &frmCustAdd::save);
    connect(button("command3"), &ImageButton::clicked, this, &QWidget::close);

    // The boxes are prefilled before focus is set, so HY_XM gets the focus already holding its
    // prefilled text.
    load();
    findChild<QLineEdit *>(QStringLiteral("HY_XM"))->setFocus();
}

void frmCustAdd::load()
{
    // Opening errors and reading errors are kept apart, and both are handed to
    // Db::readFailureToShow.
    QString openError;
    Db::Connection db = Db::inUse(&openError);
    QString readError;
    // Each entry with its key, by which the save finds it again.
    auto *memberType = findChild<QComboBox *>(QStringLiteral("HY_LB"));
    PickedList::fill(memberType, LookupLists::offered(db, LookupLists::List::MemberTypes, &readError));
    // No member type is preselected, so the list starts with nothing chosen until the operator
    // picks an entry.
    memberType->setCurrentIndex(-1);
    PickedList::fill(findChild<QComboBox *>(QStringLiteral("HY_KLX")),
                     LookupLists::offered(db, LookupLists::List::CardKinds, &readError));
    // The dialog still opens after a failed read, with whatever lists were read; the failure is
    // reported through OpeningReads.
    if (!readError.isEmpty() || !db.isValid())
        OpeningReads::readFailed(this, Db::readFailureToShow(db, readError, openError));

    const QDate today = Clock::today();
    // The card date is today and the expiry date is two years later, both written with
    // Convert::shortDate; the operator may change either.
    findChild<QLineEdit *>(QStringLiteral("HY_BKRQ"))->setText(Convert::shortDate(today));
    findChild<QLineEdit *>(QStringLiteral("HY_DQRQ"))->setText(Convert::shortDate(today.addYears(2)));

    // The number of the last incoming call, whatever opened the dialog.
    const QString phoneId = appState().PhoneID;
    // The same number goes into HY_DH and HY_XM, and also into HY_DZ when the NewNumberWindow is
    // visible; an empty PhoneID leaves all three boxes empty.
    findChild<QPlainTextEdit *>(QStringLiteral("HY_DH"))->setPlainText(phoneId);
    auto *name = findChild<QLineEdit *>(QStringLiteral("HY_XM"));
    name->setText(phoneId);
    // home(false) moves the cursor to the start without selecting, so a long text shows from its
    // beginning.
    name->home(false);
    // qobject_cast yields null for an empty pointer or for an object that is no widget, and either
    // case leaves HY_DZ alone.
    const auto *newNumber = qobject_cast<const QWidget *>(appState().NewNumberWindow.data());
    if (newNumber && newNumber->isVisible())
        findChild<QLineEdit *>(QStringLiteral("HY_DZ"))->setText(phoneId);
}

void frmCustAdd::choosePhoto()
{
    // A cancelled picker returns an empty path, which leaves the earlier choice and its preview
    // untouched.
    const QString path = FilePicker::openFileName(this, MemberFiles::photoFilter());
    if (path.isEmpty())
        return;
    // A file that is no picture is still taken; the box just does not show it.
    m_photoPath->setText(path);
    m_photo->showFile(path);
}

void frmCustAdd::chooseAttachment()
{
    // Only the path is kept here; the file is copied at save time by copyChosenFiles.
    const QString path = FilePicker::openFileName(this, MemberFiles::attachmentFilter());
    if (!path.isEmpty())
        m_attachmentPath->setText(path);
}

frmCustAdd::SaveOutcome frmCustAdd::save()
{
    // An earlier save whose outcome was open is found out first, before the
    // number question and before any file is copied.
    Result written;
    // Open means the earlier outcome is still unknown, so no new write is tried. Stored means the
    // earlier write reached the database, so the dialog finishes exactly as after a fresh save,
    // using that result.
    switch (UnsureSave::findOutEarlier(this, written)) {
    case UnsureSave::Earlier::Open: return SaveOutcome::Failed;
    case UnsureSave::Earlier::Stored: return saved(written);
    case UnsureSave::Earlier::None: break;
    }
    // A Refused stop maps to Stopped and any other stop to Failed, matching SaveOutcome.
    const CheckedMemberForm form = readCheckedMemberForm(this);
    if (form.stop != CheckedMemberForm::Stop::None)
        return form.stop == CheckedMemberForm::Stop::Refused ? SaveOutcome::Stopped : SaveOutcome::Failed;
    const FormValues &values = form.values;
    Db::Connection db = form.db;
    // A blank or all-space number skips the duplicate check. The number is trimmed only for this
    // check.
    const QString number = values.value(QStringLiteral("HY_NO")).trimmed();
    if (!number.isEmpty()) {
        // An empty optional means the lookup itself failed, which fails the save. True asks the
        // operator, and Cancel stops the save with all input kept.
        const auto exists = MemberRecord::numberExists(db, number);
        if (!exists) {
            Messages::saveFailed(this, Db::readFailed(db).error);
            return SaveOutcome::Failed;
        }
        if (*exists && !Messages::askOkCancel(this, QStringLiteral("该客户已存在，您要重复输入吗？"), QStringLiteral("输入确认")))
            return SaveOutcome::Stopped;
    }

    // Besides the form values, the row takes the operator's name and today's date.
    RowValues row = MemberRecord::columnWrite(values, appState().OperatorName, Clock::today());

    // The files are copied before the row is written.
    const QList<MemberFiles::Copy> copies = copyChosenFiles(row);
    // When run returns false, no insert result is known, and the copies stay on disk.
    if (!UnsureSave::run(this, written, [&] { return MemberRecord::insert(db, row, PickedList::picks(this)); }))
        return SaveOutcome::Failed;
    // written tests false when the database refused the row; each copy made for that row is
    // removed before the error is shown.
    if (!written) {
        // No file may stay behind that no row names.
        for (const MemberFiles::Copy &copy : copies)
            MemberFiles::removeCopy(copy.storedName, copy.kind);
        Messages::saveFailed(this, written.error);
        return SaveOutcome::Failed;
    }
    return saved(written);
}

frmCustAdd::SaveOutcome frmCustAdd::saved(const Result &written)
{
    // The dialog closes before the message appears, and the message is given no parent widget.
    close();
    Messages::information(nullptr, QStringLiteral("会员资料输入成功！"));
    // newId from the insert result names the new member for listeners, and listRequested asks for
    // CustList with no arguments.
    notifier().memberChanged(written.newId);
    notifier().listRequested(QStringLiteral("CustList"), {});
    return SaveOutcome::Saved;
}

QList<MemberFiles::Copy> frmCustAdd::copyChosenFiles(RowValues &row)
{
    // Example: a photo chosen with no attachment gives one Copy of kind Photo; if that photo's
    // copy fails, the list is empty and the row holds no photo name.
    QList<MemberFiles::Copy> copies;
    const QList<QPair<QString, MemberFiles::Kind>> chosen = {{m_photoPath->text(), MemberFiles::Kind::Photo},
                                                             {m_attachmentPath->text(), MemberFiles::Kind::Attachment}};
    for (const auto &[source, kind] : chosen) {
        // An empty source means nothing was chosen for that kind.
        if (source.isEmpty())
            continue;
        // copyChosenFile reports its own failure, so an empty result is simply skipped here.
        const QString stored = copyChosenFile(this, source, kind);
        if (stored.isEmpty())
            continue;
        // The row gets the stored name in the kind's column, not the source path.
        row.setValue(MemberFiles::column(kind), stored);
        // The third field of each Copy is left at its default.
        copies.append({kind, stored, {}});
    }
    return copies;
}

void frmCustAdd::saveAndNew()
{
    // Only a Failed save keeps this dialog. After Saved or Stopped, the dialog is closed and an
    // empty one is opened through WindowRegistry.
    if (save() == SaveOutcome::Failed)
        return;
    // Also after a stopped save the typed input is dropped for an empty dialog.
    close();
    WindowRegistry::open<frmCustAdd>();
}

QList<QWidget *> frmCustAdd::saveButtons() const
{
    // command1 and command2 are the two buttons wired to save and saveAndNew.
    return OpeningReads::named(this, {"command1", "command2"});
}
