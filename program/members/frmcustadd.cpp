#include "frmcustadd.h"

#include "lookuplists.h"
#include "memberfiles.h"
#include "memberform.h"
#include "memberrecord.h"
#include "photobox.h"

#include "callerid/kvmain.h"
#include "mainwindow/frmmain.h"
#include "shared/appstate.h"
#include "shared/clock.h"
#include "shared/conversions.h"
#include "shared/database.h"
#include "shared/filepicker.h"
#include "shared/imagebutton.h"
#include "shared/messages.h"
#include "shared/windowregistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// Rows of boxes inside a frame, in pixels.
constexpr int firstRow = 18;
constexpr int rowPitch = 22;
constexpr int boxHeight = 20;

QRect cell(int x, int row, int width, int rows = 1)
{
    return {x, firstRow + row * rowPitch, width, boxHeight + (rows - 1) * rowPitch};
}

template<typename W>
W *placed(W *widget, const char *name, const QRect &geometry)
{
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(geometry);
    return widget;
}

void caption(QWidget *frame, const QString &text, const QRect &geometry)
{
    (new QLabel(text, frame))->setGeometry(geometry);
}

QLineEdit *textBox(QWidget *frame, const char *name, const QRect &geometry)
{
    return placed(new QLineEdit(frame), name, geometry);
}

QPlainTextEdit *linesBox(QWidget *frame, const char *name, const QRect &geometry)
{
    auto *box = placed(new QPlainTextEdit(frame), name, geometry);
    box->setTabChangesFocus(true);
    return box;
}

// Amounts sit right-aligned and start at "0".
QLineEdit *amountBox(QWidget *frame, const char *name, const QRect &geometry)
{
    auto *box = textBox(frame, name, geometry);
    box->setAlignment(Qt::AlignRight);
    box->setText(QStringLiteral("0"));
    return box;
}

QComboBox *listBox(QWidget *frame, const char *name, const QRect &geometry, bool typedTextToo,
                   const QStringList &items = {})
{
    auto *box = placed(new QComboBox(frame), name, geometry);
    box->setEditable(typedTextToo);
    box->addItems(items);
    return box;
}

QCheckBox *checkBox(QWidget *frame, const char *name, const QString &text, const QRect &geometry)
{
    return placed(new QCheckBox(text, frame), name, geometry);
}

QGroupBox *frame(QWidget *dialog, const QString &title, const QRect &geometry)
{
    auto *box = new QGroupBox(title, dialog);
    box->setGeometry(geometry);
    return box;
}

} // namespace

frmCustAdd::frmCustAdd(QWidget *parent)
    : SkinnedDialog(parent)
{
    setObjectName(QStringLiteral("frmCustAdd"));
    setWindowTitle(QStringLiteral("新增客户资料"));
    setDesignSize(7065, 6885);
    build();
    load();
    m_name->setFocus();
}

void frmCustAdd::build()
{
    // The basic and the money frames hold two columns of caption and box:
    // captions at A and B, boxes at boxA and boxB, up to `right`.
    constexpr int A = 6, capA = 62, boxA = 68, wide = 100;
    constexpr int B = 172, capB = 56, boxB = 228, right = 342, wideB = right - boxB;

    QGroupBox *basic = frame(this, QStringLiteral("会员基本信息"), {6, 38, 352, 198});
    caption(basic, QStringLiteral("会员编号"), cell(A, 0, capA));
    textBox(basic, "HY_NO", cell(boxA, 0, wide));
    caption(basic, QStringLiteral("会员姓名"), cell(B, 0, capB));
    m_name = textBox(basic, "HY_XM", cell(boxB, 0, 60));
    listBox(basic, "HY_XB", cell(boxB + 62, 0, wideB - 62), true, {QStringLiteral("男"), QStringLiteral("女")});
    caption(basic, QStringLiteral("电话"), cell(A, 1, capA));
    m_phone = linesBox(basic, "HY_DH", cell(boxA, 1, wide, 2));
    caption(basic, QStringLiteral("手机"), cell(B, 1, capB));
    textBox(basic, "HY_Mobil", cell(boxB, 1, wideB));
    caption(basic, QStringLiteral("会员类别"), cell(B, 2, capB));
    m_memberType = listBox(basic, "HY_LB", cell(boxB, 2, wideB), false);
    caption(basic, QStringLiteral("消费模式"), cell(A, 3, capA));
    m_cardKind = listBox(basic, "HY_KLX", cell(boxA, 3, wide), false);
    caption(basic, QStringLiteral("优惠方式"), cell(B, 3, capB));
    textBox(basic, "HY_YHFS", cell(boxB, 3, wideB));
    caption(basic, QStringLiteral("办卡日期"), cell(A, 4, capA));
    m_issued = textBox(basic, "HY_BKRQ", cell(boxA, 4, wide));
    caption(basic, QStringLiteral("到期日期"), cell(B, 4, capB));
    m_expires = textBox(basic, "HY_DQRQ", cell(boxB, 4, wideB));
    caption(basic, QStringLiteral("会员卡状态"), cell(A, 5, capA));
    listBox(basic, "HY_KZT", cell(boxA, 5, wide), true, {QStringLiteral("可用"), QStringLiteral("不可用")});
    checkBox(basic, "HY_DQTX", QStringLiteral("到期提醒"), cell(B - 2, 5, 70));
    checkBox(basic, "HY_SJ", QStringLiteral("按消费自动升级"), cell(B + 68, 5, right + 6 - B - 68));
    caption(basic, QStringLiteral("备注"), cell(A, 6, capA));
    linesBox(basic, "HY_BZ", cell(boxA, 6, 206, 2));
    const QRect besideRemark = cell(282, 6, right - 282, 2);
    auto *attachment = placed(new ImageButton(QStringLiteral("附件"), basic), "Image2",
                              {besideRemark.x(), besideRemark.center().y() - 12, besideRemark.width(), 24});

    QGroupBox *money = frame(this, QStringLiteral("会员财务信息"), {6, 240, 352, 66});
    caption(money, QStringLiteral("帐户余额"), cell(A, 0, capA));
    amountBox(money, "HY_YE", cell(boxA, 0, wide));
    caption(money, QStringLiteral("积分"), cell(B, 0, capB));
    amountBox(money, "HY_JF", cell(boxB, 0, wideB));
    caption(money, QStringLiteral("总消费"), cell(A, 1, capA));
    amountBox(money, "HY_ZJE", cell(boxA, 1, wide));
    caption(money, QStringLiteral("剩余次数"), cell(B, 1, capB));
    amountBox(money, "HY_CS", cell(boxB, 1, wideB));

    // Three columns here, the address box twice as wide.
    constexpr int C1 = 112, boxC1 = 162, C2 = 240, boxC2 = 280;
    QGroupBox *other = frame(this, QStringLiteral("客户其它可选项"), {6, 310, 352, 88});
    caption(other, QStringLiteral("生日"), cell(A, 0, 30));
    textBox(other, "HY_SR", cell(36, 0, 70));
    caption(other, QStringLiteral("职业"), cell(C1, 0, 50));
    textBox(other, "HY_ZY", cell(boxC1, 0, 72));
    caption(other, QStringLiteral("Email"), cell(C2, 0, 40));
    textBox(other, "HY_Email", cell(boxC2, 0, right - boxC2));
    caption(other, QStringLiteral("邮编"), cell(A, 1, 30));
    textBox(other, "HY_YB", cell(36, 1, 70));
    caption(other, QStringLiteral("证件类型"), cell(C1, 1, 50));
    listBox(other, "HY_ZJ", cell(boxC1, 1, 72), true,
            {QStringLiteral("身份证"), QStringLiteral("护照"), QStringLiteral("港澳通行证"), QStringLiteral("军官证"),
             QStringLiteral("学生证"), QStringLiteral("驾驶证"), QStringLiteral("其它")});
    caption(other, QStringLiteral("证件号"), cell(C2, 1, 40));
    textBox(other, "HY_ZJH", cell(boxC2, 1, right - boxC2));
    caption(other, QStringLiteral("地址"), cell(A, 2, 30));
    m_address = textBox(other, "HY_DZ", cell(36, 2, 148));
    caption(other, QStringLiteral("推荐人"), cell(190, 2, 40));
    textBox(other, "HY_TJR", cell(230, 2, 58));
    checkBox(other, "HY_GK", QStringLiteral("公开"), cell(294, 2, right + 4 - 294));

    // Right of the frames: the photo, then the commands.
    m_photo = placed(new PhotoBox(this), "Image1", {362, 44, 96, 118});
    auto *choosePhoto = placed(new ImageButton(QStringLiteral("选择照片"), this), "Command4", {362, 168, 96, 24});
    auto *saveAndNew = placed(new ImageButton(QStringLiteral("保存并新建"), this), "command2", {362, 290, 96, 24});
    auto *save = placed(new ImageButton(QStringLiteral("保存"), this), "command1", {362, 322, 96, 24});
    auto *close = placed(new ImageButton(QStringLiteral("关闭"), this), "command3", {362, 354, 96, 24});

    m_photoPath = placed(new QLineEdit(this), "picpath", {});
    m_photoPath->hide();
    m_attachmentPath = placed(new QLineEdit(this), "picpath2", {});
    m_attachmentPath->hide();

    connect(attachment, &ImageButton::clicked, this, &frmCustAdd::chooseAttachment);
    connect(choosePhoto, &ImageButton::clicked, this, &frmCustAdd::choosePhoto);
    connect(saveAndNew, &ImageButton::clicked, this, &frmCustAdd::saveAndNew);
    connect(save, &ImageButton::clicked, this, &frmCustAdd::save);
    connect(close, &ImageButton::clicked, this, &QWidget::close);
}

void frmCustAdd::load()
{
    QSqlDatabase db = Db::inUse();
    m_memberType->addItems(LookupLists::names(db, LookupLists::List::MemberTypes));
    m_memberType->setCurrentIndex(-1);
    m_cardKind->addItems(LookupLists::names(db, LookupLists::List::CardKinds));

    const QDate today = Clock::today();
    m_issued->setText(Convert::shortDate(today));
    m_expires->setText(Convert::shortDate(today.addYears(2)));

    // The number of the last incoming call, whatever opened the dialog.
    const KvMain *callerId = WindowRegistry::find<KvMain>();
    const QString phoneId = callerId ? callerId->PhoneID : QString();
    m_phone->setPlainText(phoneId);
    m_name->setText(phoneId);
    m_name->home(false);
    if (WindowRegistry::isShown(QStringLiteral("KvNewNo")))
        m_address->setText(phoneId);
}

void frmCustAdd::choosePhoto()
{
    const QString path = FilePicker::openFileName(this, MemberFiles::photoFilter());
    if (path.isEmpty())
        return;
    // A file that is no picture is still taken; the box just does not show it.
    m_photoPath->setText(path);
    m_photo->showFile(path);
}

void frmCustAdd::chooseAttachment()
{
    const QString path = FilePicker::openFileName(this, MemberFiles::attachmentFilter());
    if (!path.isEmpty())
        m_attachmentPath->setText(path);
}

frmCustAdd::SaveOutcome frmCustAdd::save()
{
    const MemberRecord::Boxes boxes = MemberForm::read(this);
    const MemberRecord::CheckOutcome checked = MemberRecord::check(boxes);
    if (!checked.passed) {
        if (!checked.message.isEmpty())
            Messages::critical(this, checked.message, MemberRecord::checkTitle());
        return SaveOutcome::Stopped;
    }

    QString error;
    QSqlDatabase db = Db::inUse(&error);
    if (!db.isValid()) {
        Messages::saveFailed(this, error);
        return SaveOutcome::Failed;
    }
    const QString number = boxes.text(QStringLiteral("HY_NO")).trimmed();
    if (!number.isEmpty() && MemberRecord::numberExists(db, number)
        && !Messages::askOkCancel(this, QStringLiteral("该客户已存在，您要重复输入吗？"), QStringLiteral("输入确认")))
        return SaveOutcome::Stopped;

    RowValues row = MemberRecord::columnWrite(boxes, appState().OperatorName, Clock::today());

    // The files are copied before the row is written.
    const QList<MemberFiles::Copy> copies = copyChosenFiles(row);
    if (!MemberRecord::insert(db, row, &error)) {
        // No file may stay behind that no row names.
        for (const MemberFiles::Copy &copy : copies)
            MemberFiles::removeCopy(copy.storedName, copy.kind);
        Messages::saveFailed(this, error);
        return SaveOutcome::Failed;
    }

    close();
    frmMain *main = WindowRegistry::find<frmMain>();
    Messages::information(main, QStringLiteral("会员资料输入成功！"));
    if (main) {
        main->setSelectFun(QStringLiteral("CustList"));
        main->CompanyList();
    }
    return SaveOutcome::Saved;
}

QList<MemberFiles::Copy> frmCustAdd::copyChosenFiles(RowValues &row)
{
    QList<MemberFiles::Copy> copies;
    const QList<QPair<QString, MemberFiles::Kind>> chosen = {{m_photoPath->text(), MemberFiles::Kind::Photo},
                                                             {m_attachmentPath->text(), MemberFiles::Kind::Attachment}};
    for (const auto &[source, kind] : chosen) {
        if (source.isEmpty())
            continue;
        const MemberFiles::Copy copy = MemberFiles::copyIn(source, kind);
        if (copy.storedName.isEmpty()) {
            Messages::critical(this, copy.error + QStringLiteral("\n会员资料将不带此文件保存。"),
                               kind == MemberFiles::Kind::Photo ? QStringLiteral("保存照片") : QStringLiteral("保存附件"));
            continue;
        }
        row.setValue(MemberFiles::column(kind), copy.storedName);
        copies.append(copy);
    }
    return copies;
}

void frmCustAdd::saveAndNew()
{
    if (save() == SaveOutcome::Failed)
        return;
    // Also after a stopped save the typed input is dropped for an empty dialog.
    close();
    WindowRegistry::open<frmCustAdd>();
}
