#include "smseditpas.h"

#include "gatewayaccount.h"
#include "gatewaylibrary.h"
#include "gatewayprompt.h"
#include "smsfiles.h"

#include "shared/ui/imagebutton.h"
#include "shared/ui/layouttable.h"
#include "shared/ui/messages.h"

#include <QLineEdit>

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

void SMSeditpas::save()
{
    const QString newPassword = m_confirmation->text().trimmed();
    if (newPassword != m_newPassword->text().trimmed()) {
        Messages::information(this, QStringLiteral("新密码和确认密码不一致！"));
        return;
    }

    QString error;
    QSqlDatabase db = SmsFiles::account(&error);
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
    if (!GatewayPrompt::hasAddress(this, url->text(), title) || !GatewayPrompt::pointAt(this, url->text(), title))
        return;
    const GatewayLibrary::Call changed = GatewayLibrary::modifyPassword(account->regNo, oldPassword, newPassword);
    if (!changed.ran()) {
        GatewayPrompt::unavailable(this, changed, title);
        return;
    }
    if (changed.result != 1) {
        Messages::information(this, QStringLiteral("更改失败！"));
        return;
    }
    const Result stored = GatewayAccount::writePassword(db, newPassword);
    if (!stored) {
        // The gateway already takes the new password; say so, so that it is not lost.
        Messages::saveFailed(this, QStringLiteral("网关已启用新密码，但本机未能保存：") + stored.error);
        return;
    }
    Messages::information(this, QStringLiteral("更改成功！"));
}
