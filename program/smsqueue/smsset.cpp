/*
 * The gateway settings window: takes the registration number, password and gateway address, has
 * the gateway validate them in the background, and stores them only when it accepts. load fills
 * the boxes from the stored account and the local drive settings. save checks the input and picks
 * the password to send, sets m_waiting and disables Save, then starts the call; validated runs on
 * the answer, re-enables Save, and on success stores the account in this machine's SMS.db and the
 * start choice in the local settings. A QPointer keeps an answer from reaching a window that is
 * gone.
 */
#include "smsset.h"

#include "gatewayaccount.h"
#include "gatewaylibrary.h"
#include "gatewayprompt.h"
#include "smsfiles.h"

#include "shared/data/sessions/database.h"
#include "shared/data/schema/drivesettings.h"
#include "shared/ui/imagebutton.h"
#include "shared/ui/layouttable.h"
#include "shared/ui/messages.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

namespace {

const QString title = QStringLiteral("短讯网关设置");

const Layout::Table &controls()
{
    using namespace Layout;
    // Rows naming "Frame1" are placed inside that frame, in its coordinates.
    static const Table table = {
        {Frame, "Frame1", "短讯网送参数设置", 180, 690, 5160, 2100},
        {Label, "Label1", "注册号:", 180, 375, 900, 255, "Frame1"},
        {TextBox, "Text1", {}, 1080, 330, 3870, 315, "Frame1"},
        {Label, "Label2", "密  码:", 180, 795, 900, 255, "Frame1"},
        {TextBox, "Text2", {}, 1080, 750, 3870, 315, "Frame1"},
        {Label, "Label4", "网关地址:", 180, 1215, 900, 255, "Frame1"},
        {TextBox, "TextURL", {}, 1080, 1170, 3870, 315, "Frame1"},
        {CheckBox, "StarSMS", "启动主程序时自动启动短讯发送程序", 180, 1620, 4800, 300, "Frame1"},
        {Label, "Label3",
         "注：首次使用前，请先向供应商申请短讯网关帐号，并在此输入注册号、密码和网关地址。"
         "设置成功后，请不要再更改这些设置。",
         180, 2880, 5160, 660},
        {Button, "command1", "保存", 2580, 3660, 1200, 420},
        {Button, "command2", "关闭", 4140, 3660, 1200, 420},
    };
    return table;
}

} // namespace

SMSSet::SMSSet(QWidget *parent)
    : SkinnedDialog(title, 5610, 5100, "Image1", "Image2", parent)
{
    Layout::build(this, controls());
    m_account = findChild<QLineEdit *>(QStringLiteral("Text1"));
    m_password = findChild<QLineEdit *>(QStringLiteral("Text2"));
    m_password->setEchoMode(QLineEdit::Password);
    m_url = findChild<QLineEdit *>(QStringLiteral("TextURL"));
    // The placeholder shows the expected shape of the address.
    m_url->setPlaceholderText(QStringLiteral("http://服务器:8080/VelsmsPlatform/services/BusinessService"));
    m_startSending = findChild<QCheckBox *>(QStringLiteral("StarSMS"));
    auto *note = findChild<QLabel *>(QStringLiteral("Label3"));
    note->setWordWrap(true);
    note->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    connect(findChild<ImageButton *>(QStringLiteral("command1")), &ImageButton::clicked, this, &SMSSet::save);
    connect(findChild<ImageButton *>(QStringLiteral("command2")), &ImageButton::clicked, this, &QWidget::close);
    load();
}

void SMSSet::load()
{
    // The stored password stays out of the box: it goes only to the address
    // it was stored for, and is typed again for another.
    if (const auto account = GatewayAccount::read(SmsFiles::account())) {
        m_account->setText(account->regNo);
        m_url->setText(account->serviceUrl);
        // A stored non-blank password shows only as a hint; leaving the box empty then asks to
        // keep it, which passwordToSend decides.
        if (!account->regPass.trimmed().isEmpty())
            m_password->setPlaceholderText(QStringLiteral("已保存，不更改可不填"));
    }
    // Checked only when the local settings could be read and ask for the sending program;
    // unreadable settings show unchecked.
    const auto settings = DriveInfo::settings(Db::local());
    m_startSending->setChecked(settings && settings->startSmsProgram);
}

void SMSSet::save()
{
    // A second click while the gateway is being asked is ignored.
    if (m_waiting)
        return;
    // The password stays empty here and is set from passwordToSend once the checks pass.
    GatewayAccount::Account account{m_account->text().trimmed(), QString(), m_url->text().trimmed()};
    if (account.regNo.isEmpty()) {
        Messages::critical(this, QStringLiteral("注册名不能为空"), title);
        return;
    }
    // passwordToSend gets the stored account, the typed text and the address to use, and gives
    // either the password to send or a refusal to show.
    const GatewayAccount::PasswordToSend password = GatewayAccount::passwordToSend(
        GatewayAccount::read(SmsFiles::account()), m_password->text(), account.serviceUrl);
    if (!password.refusal.isEmpty()) {
        Messages::critical(this, password.refusal, title);
        return;
    }
    account.regPass = password.password;
    // The address is checked before any call is made.
    if (const auto problem = GatewayAccount::addressProblem(account.serviceUrl)) {
        Messages::critical(this, *problem, title);
        return;
    }

    m_waiting = true;
    auto *saveButton = findChild<ImageButton *>(QStringLiteral("command1"));
    saveButton->setEnabled(false);
    // The checkbox is read now, so a change while waiting does not alter what gets stored.
    const bool startSending = m_startSending->isChecked();
    // The QPointer turns null if the dialog is deleted before the answer; the callback checks it.
    QPointer<SMSSet> self(this);
    GatewayPrompt::whenDone<GatewayLibrary::Call>(
        this, GatewayLibrary::inBackground<GatewayLibrary::Call>(this, [account] {
            // The inner lambda captures the outer lambda's copy of `account` by reference, which
            // lives for the whole atAddress call.
            return GatewayLibrary::atAddress(account.serviceUrl, [&] {
                return GatewayLibrary::validateUser(account.regNo, account.regPass);
            });
        }),
        [self, account, startSending](const GatewayLibrary::Call &call) {
            // Closing the window while the gateway answered was a cancel.
            if (self)
                self->validated(account, startSending, call);
        });
}

void SMSSet::validated(const GatewayAccount::Account &account, bool startSending, const GatewayLibrary::Call &validated)
{
    // Waiting ends and Save is enabled before any outcome, so every return below leaves the window
    // usable.
    m_waiting = false;
    findChild<ImageButton *>(QStringLiteral("command1"))->setEnabled(true);
    // The call did not run at all; GatewayPrompt says why.
    if (!validated.ran()) {
        GatewayPrompt::unavailable(this, validated, title);
        return;
    }
    // Result 0 is an unknown user, 1 is accepted; any other code goes to failureReason with its
    // prefix.
    if (validated.result == 0) {
        Messages::information(this, QStringLiteral("非法用户"));
        return;
    }
    if (validated.result != 1) {
        Messages::information(this, QStringLiteral("处理失败！")
                                        + GatewayPrompt::failureReason(validated.result,
                                                                       QStringLiteral("短讯网关未能验证帐户：")));
        return;
    }

    QString error;
    // Only after the gateway accepted is the account copy opened; a missing reason falls back to
    // Reason::noDatabase().
    Db::Connection accountDb = SmsFiles::account(&error);
    if (!accountDb.isValid()) {
        Messages::saveFailed(this, error.isEmpty() ? Reason::noDatabase() : error, title);
        return;
    }
    // Writes the account into the account copy and the start choice into the local database.
    const Result stored = GatewayAccount::storeSetup(accountDb, Db::local(), account, startSending);
    if (!stored) {
        Messages::saveFailed(this, stored.error, title);
        return;
    }
    Messages::information(this, QStringLiteral("网关设置成功"));
    // Closes only on success; every failure keeps the window open with what was typed.
    close();
}

QList<QWidget *> SMSSet::saveButtons() const
{
    // command1, the 保存 button, is this window's save button.
    return OpeningReads::named(this, {"command1"});
}
