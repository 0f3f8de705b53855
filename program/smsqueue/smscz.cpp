/*
 * Builds the balance dialog from a layout table and asks the gateway for the account's text in the
 * background as the dialog opens. The constructor calls load. load fills the hidden TextURL field
 * from the stored account. It stops quietly when no account is read, and with a message when the
 * address is blank. Otherwise it sets m_waiting and hands a Balance job to whenDone. showBalance
 * clears m_waiting and runs only while the window still exists.
 */
#include "smscz.h"

#include "gatewayaccount.h"
#include "gatewaylibrary.h"
#include "gatewayprompt.h"
#include "smsfiles.h"

#include "shared/ui/imagebutton.h"
#include "shared/ui/layouttable.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>

namespace {

const QString title = QStringLiteral("短讯帐户充值");
// Shared by the table and showBalance, which appends the gateway's figure to it.
const QString balanceCaption = QStringLiteral("帐户余额数(条)：");

const Layout::Table &controls()
{
    using namespace Layout;
    // The constructor and load find controls by these object names, so renaming an entry breaks
    // those lookups.
    static const Table table = {
        {FigureLabel, "Label1", balanceCaption, 240, 720, 5040, 300},
        {Frame, "Frame1", "帐户充值", 180, 1140, 5160, 1560},
        {Label, "Label2", "充值卡号：", 180, 375, 1050, 255, "Frame1"},
        {TextBox, "Text1", {}, 1230, 330, 2400, 315, "Frame1"},
        {Label, "Label3", "充值密码：", 180, 795, 1050, 255, "Frame1"},
        {TextBox, "Text2", {}, 1230, 750, 2400, 315, "Frame1"},
        {Button, "command1", "保存", 3840, 540, 1080, 420, "Frame1"},
        {Button, "command2", "关闭", 4140, 2880, 1200, 420},
        {Hidden, "TextURL", {}, 0, 0, 0, 0},
    };
    return table;
}

} // namespace

struct SMSCZ::Balance
{
    GatewayLibrary::Call call;
    QString accountText;
};

SMSCZ::SMSCZ(QWidget *parent)
    : SkinnedDialog(title, 5610, 4200, "Image1", "Image2", parent)
{
    Layout::build(this, controls());
    m_balance = findChild<QLabel *>(QStringLiteral("Label1"));
    // What the gateway sends is shown as text, never as markup.
    m_balance->setTextFormat(Qt::PlainText);
    findChild<QLineEdit *>(QStringLiteral("Text2"))->setEchoMode(QLineEdit::Password);
    auto *recharge = findChild<ImageButton *>(QStringLiteral("command1"));
    recharge->setEnabled(false);
    recharge->setToolTip(QStringLiteral("暂不支持在线充值"));
    connect(findChild<ImageButton *>(QStringLiteral("command2")), &ImageButton::clicked, this, &QWidget::close);
    load();
}

void SMSCZ::load()
{
    const auto account = GatewayAccount::read(SmsFiles::account());
    auto *url = findChild<QLineEdit *>(QStringLiteral("TextURL"));
    url->setText(account ? account->serviceUrl : QString());
    if (!account || !GatewayPrompt::hasAddress(this, url->text(), title))
        return;

    m_waiting = true;
    const QString address = url->text();
    const GatewayAccount::Account a = *account;
    QPointer<SMSCZ> self(this);
    // Passing this to inBackground drops the job if the window has closed before its turn comes.
    // The lambda copies the address and account, so the worker never touches the window.
    GatewayPrompt::whenDone<Balance>(this, GatewayLibrary::inBackground<Balance>(this, [address, a] {
                                         Balance b;
                                         // getUserInfo writes into b.accountText through the
                                         // reference capture. atAddress runs it before returning,
                                         // and skips it when setting the address could not be
                                         // called.
                                         b.call = GatewayLibrary::atAddress(address, [&] {
                                             return GatewayLibrary::getUserInfo(a.regNo, a.regPass, &b.accountText);
                                         });
                                         return b;
                                     }),
                                     [self](const Balance &b) {
                                         // A window closed meanwhile wants no answer.
                                         if (self)
                                             self->showBalance(b);
                                     });
}

void SMSCZ::showBalance(const Balance &b)
{
    m_waiting = false;
    // The library is missing, cannot be loaded or lacks the function; the label keeps its bare
    // caption.
    if (!b.call.ran()) {
        GatewayPrompt::unavailable(this, b.call, title);
        return;
    }
    if (b.call.result < 0) {
        GatewayPrompt::balanceFailed(this, b.call.result, title);
        return;
    }
    m_balance->setText(balanceCaption + GatewayAccount::remainFee(b.accountText));
}

QList<QWidget *> SMSCZ::saveButtons() const
{
    return OpeningReads::named(this, {"command1"});
}
