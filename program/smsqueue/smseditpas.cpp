#include "smseditpas.h"

#include "gatewayaccount.h"
#include "gatewaylibrary.h"
#include "gatewayprompt.h"
#include "smsfiles.h"

#include "shared/ui/imagebutton.h"
#include "shared/ui/layouttable.h"
#include "shared/ui/messages.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>

namespace {

const QString title = QStringLiteral("修改短讯网关密码");

const Layout::Table &controls()
{
    using namespace Layout;
    static const Table table = {
        {Frame, "Frame1", "修改网关密码", 180, 690, 4590, 1620},
        {Label, "Label3", "旧密码：", 180, 375, 1050, 255, "Frame1"},
        {TextBox, "Text3", {}, 1230, 330, 3120, 315, "Frame1"},
        {Label, "Label1", "新密码：", 180, 795, 1050, 255, "Frame1"},
        {TextBox, "Text1", {}, 1230, 750, 3120, 315, "Frame1"},
        {Label, "Label2", "确认密码：", 180, 1215, 1050, 255, "Frame1"},
        {TextBox, "Text2", {}, 1230, 1170, 3120, 315, "Frame1"},
        {Button, "command1", "保存", 2070, 2460, 1200, 420},
        {Button, "command2", "关闭", 3570, 2460, 1200, 420},
        {Hidden, "TextURL", {}, 0, 0, 0, 0},
    };
    return table;
}

} // namespace

SMSeditpas::SMSeditpas(QWidget *parent)
    : SkinnedDialog(title, 5040, 3900, "Image1", "Image2", parent)
{
    Layout::build(this, controls());
    m_oldPassword = findChild<QLineEdit *>(QStringLiteral("Text3"));
    m_newPassword = findChild<QLineEdit *>(QStringLiteral("Text1"));
    m_confirmation = findChild<QLineEdit *>(QStringLiteral("Text2"));
    for (QLineEdit *box : {m_oldPassword, m_newPassword, m_confirmation})
        box->setEchoMode(QLineEdit::Password);
    connect(findChild<ImageButton *>(QStringLiteral("command1")), &ImageButton::clicked, this, &SMSeditpas::save);
    connect(findChild<ImageButton *>(QStringLiteral("command2")), &ImageButton::clicked, this, &QWidget::close);
}

namespace {

// The gateway may hold the new password while this machine keeps the old
// one: say so, and how to find out.
QString outcomeUnknown(const QString &why)
{
    return QStringLiteral("不能确定网关是否已更改密码：%1。\n"
                          "网关可能已启用新密码，本机仍保存着旧密码。请在“短讯端口设置”中输入新密码并保存："
                          "显示“网关设置成功”，即网关已启用新密码，本机也随之保存；"
                          "显示“非法用户”，则网关仍用旧密码，可重新更改。")
        .arg(why);
}

// Leaving the program waits for the change's answer, so that it is stored.
GatewayPrompt::AtLeaving atLeaving()
{
    return {QStringLiteral("正在等待短讯网关对密码更改的答复，收到并保存后程序即退出（最多约 %1 秒）…")
                .arg(GatewayLibrary::callTimeoutSeconds),
            outcomeUnknown(QStringLiteral("短讯网关在限定时间内没有应答")), title};
}

// A change sent, and how long its call took.
struct Change
{
    GatewayLibrary::Call call;
    qint64 elapsedMs = 0;
};

// What the gateway said to the change; stored when it was accepted.
void changed(QWidget *window, const Change &change, const QString &newPassword)
{
    const GatewayLibrary::Call &call = change.call;
    if (!call.ran()) {
        GatewayPrompt::unavailable(window, call, title);
        return;
    }
    if (GatewayLibrary::neverConnected(call.result, change.elapsedMs)) {
        // Nothing reached the gateway: the old password holds on both sides.
        Messages::critical(window,
                           QStringLiteral("密码没有更改：连接不上短讯网关，更改没有送出（%1）。网关和本机都仍用旧密码。")
                               .arg(GatewayLibrary::failureText(call.result)),
                           title);
        return;
    }
    if (GatewayLibrary::answerLost(call.result)) {
        Messages::critical(window, outcomeUnknown(GatewayLibrary::failureText(call.result)), title);
        return;
    }
    if (call.result != 1) {
        // Below -99 the library's own failures: the gateway's fault or status,
        // or not reached; else the gateway's refusal.
        Messages::information(window, QStringLiteral("更改失败！")
                                          + (call.result < -99 ? GatewayPrompt::failureReason(
                                                                     call.result, QStringLiteral("短讯网关未能更改密码："))
                                                               : QString()));
        return;
    }
    QString error;
    Db::Connection db = SmsFiles::account(&error);
    const Result stored = db.isValid() ? GatewayAccount::writePassword(db, newPassword)
                                       : Result::failed(error.isEmpty() ? Reason::noDatabase() : error);
    if (!stored) {
        // The gateway already takes the new password; say so, so that it is not lost.
        Messages::saveFailed(window, QStringLiteral("网关已启用新密码，但本机未能保存：") + stored.error);
        return;
    }
    Messages::information(window, QStringLiteral("更改成功！"));
}

} // namespace

void SMSeditpas::save()
{
    if (m_waiting)
        return;
    const QString newPassword = m_confirmation->text().trimmed();
    if (newPassword != m_newPassword->text().trimmed()) {
        Messages::information(this, QStringLiteral("新密码和确认密码不一致！"));
        return;
    }

    QString error;
    Db::Connection db = SmsFiles::account(&error);
    const auto account = GatewayAccount::read(db);
    if (!account) {
        Messages::critical(this, db.isValid() || error.isEmpty() ? Reason::readFailed() : error, title);
        return;
    }
    const QString oldPassword = m_oldPassword->text().trimmed();
    if (account->regPass.trimmed() != oldPassword) {
        Messages::information(this, QStringLiteral("旧密码不正确"));
        return;
    }

    auto *url = findChild<QLineEdit *>(QStringLiteral("TextURL"));
    url->setText(account->serviceUrl);
    if (!GatewayPrompt::hasAddress(this, url->text(), title))
        return;

    m_waiting = true;
    auto *saveButton = findChild<ImageButton *>(QStringLiteral("command1"));
    saveButton->setEnabled(false);
    const QString address = url->text();
    const QString regNo = account->regNo;
    QPointer<SMSeditpas> self(this);
    // Not dropped with the window: the operator ordered the change, and is
    // told how it went.
    GatewayPrompt::whenDone<Change>(
        this, GatewayLibrary::inBackground<Change>([address, regNo, oldPassword, newPassword] {
            QElapsedTimer clock;
            clock.start();
            Change change;
            change.call = GatewayLibrary::atAddress(address, [&] {
                return GatewayLibrary::modifyPassword(regNo, oldPassword, newPassword);
            });
            change.elapsedMs = clock.elapsed();
            return change;
        }),
        [self, newPassword](const Change &call) {
            if (self) {
                self->m_waiting = false;
                self->findChild<ImageButton *>(QStringLiteral("command1"))->setEnabled(true);
            }
            // Told and stored also after the window closed: the password changed.
            changed(self, call, newPassword);
        },
        atLeaving());
}

QList<QWidget *> SMSeditpas::saveButtons() const
{
    return OpeningReads::named(this, {"command1"});
}
