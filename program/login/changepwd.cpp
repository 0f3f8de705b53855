/*
 * Builds the change-password dialog from a fixed layout table and masks its three password boxes.
 * On Save, `change` gathers the five boxes into a `PasswordChange::Request` and runs
 * `PasswordChange::apply` on the database in use inside `UnsureSave::run`. It then turns each
 * `Status` into a message. Only a successful change reaches the success path, where a rename is
 * also passed to `Operators::followRename`.
 */
#include "changepwd.h"

#include "operators.h"
#include "passwordbox.h"
#include "passwordchange.h"

#include "shared/data/sessions/database.h"
#include "shared/ui/imagebutton.h"
#include "shared/ui/layouttable.h"
#include "shared/ui/messages.h"
#include "shared/ui/unsuresave.h"

#include <QLineEdit>

namespace {

const Layout::Table &controls()
{
    using namespace Layout;
    // Built once, on first call. Box names do not follow row order: Text5 is the new-name row,
    // between the old password (Text2) and the new password (Text3).
    static const Table table = {
        {Label, {}, "用户名：", 390, 660, 1200, 300},
        {TextBox, "Text1", {}, 1620, 630, 2160, 330},
        {Label, {}, "旧密码：", 390, 1080, 1200, 300},
        {TextBox, "Text2", {}, 1620, 1050, 2160, 330},
        {Label, {}, "新用户名：", 390, 1500, 1200, 300},
        {TextBox, "Text5", {}, 1620, 1470, 2160, 330},
        {Label, {}, "新密码：", 390, 1920, 1200, 300},
        {TextBox, "Text3", {}, 1620, 1890, 2160, 330},
        {Label, {}, "重输新密码：", 390, 2340, 1200, 300},
        {TextBox, "Text4", {}, 1620, 2310, 2160, 330},
        {Button, "Command2", "保存", 1020, 2850, 1050, 360},
        {Button, "Command3", "关闭", 2340, 2850, 1050, 360},
    };
    return table;
}

QString title()
{
    return QStringLiteral("更改密码");
}

} // namespace

changePwd::changePwd(QWidget *parent)
    : SkinnedDialog(QStringLiteral("更改密码"), 4395, 4035, "Image1", "Image2", parent)
{
    Layout::build(this, controls());
    // Only the three password boxes are masked; the old and new name boxes stay readable.
    for (const char *box : {"Text2", "Text3", "Text4"})
        PasswordBox::mask(findChild<QLineEdit *>(QLatin1String(box)), QLatin1Char('#'));
    connect(findChild<ImageButton *>(QStringLiteral("Command2")), &ImageButton::clicked, this, &changePwd::change);
    connect(findChild<ImageButton *>(QStringLiteral("Command3")), &ImageButton::clicked, this, &QWidget::close);
}

void changePwd::change()
{
    auto text = [this](const char *box) { return findChild<QLineEdit *>(QLatin1String(box))->text(); };
    // Field order matters: old name, old password, new name, new password, repeat. Text5 comes
    // third, so swapping it with Text3 would store a name as a password.
    const PasswordChange::Request request{text("Text1"), text("Text2"), text("Text5"), text("Text3"), text("Text4")};
    PasswordChange::Outcome outcome;
    // A false return from `UnsureSave::run` ends here without a word from this method, and
    // `outcome` is not read.
    if (!UnsureSave::run(this, outcome, [&] { return PasswordChange::apply(Db::inUse(), request); }))
        return;
    // Every status but `Changed` returns after its message, so only a stored change goes on to the
    // rename and success message below.
    switch (outcome.status) {
    case PasswordChange::Status::EmptyName:
        Messages::critical(this, QStringLiteral("用户名不能为空"), title());
        return;
    case PasswordChange::Status::Mismatch:
        Messages::critical(this, QStringLiteral("两次输入新密码不一致"), title());
        return;
    case PasswordChange::Status::NoSuchOperator:
        Messages::critical(this, QStringLiteral("系统无此用户"), title());
        return;
    case PasswordChange::Status::WrongOldPassword:
        Messages::information(this, QStringLiteral("旧密码输入不正确，更改失败！"));
        return;
    case PasswordChange::Status::NameTaken:
        // The wording comes from the outcome's own `reason`, not from a fixed text.
        Messages::critical(this, outcome.reason, title());
        return;
    case PasswordChange::Status::Failed:
        Messages::saveFailed(this, outcome.reason, title());
        return;
    case PasswordChange::Status::Changed:
        break;
    }
    // The rename is followed from the name as stored to the name typed, and only when `apply`
    // reports one.
    if (outcome.renamed)
        Operators::followRename({outcome.storedName, outcome.newName});
    Messages::information(this, QStringLiteral("已成功更改密码，下次登录生效"));
}

QList<QWidget *> changePwd::saveButtons() const
{
    // Only the Save button is listed.
    return OpeningReads::named(this, {"Command2"});
}
