/*
 * Sets this machine's work mode (workstation, server or stand-alone) and, for a workstation, the
 * server share path. `load` checks the option stored in the local database's drive settings.
 * `modeChosen` enables the share box and the test button only for a workstation. `testShare`
 * checks whatever path is typed. `save` writes the chosen mode and path to the local database
 * through `WorkMode::save`. A read-only panel beside the options carries fixed setup instructions.
 */
#include "frmnetset.h"

#include "workmode.h"
#include "workmodenote.h"

#include "shared/data/sessions/database.h"
#include "shared/data/schema/drivesettings.h"
#include "shared/ui/formbands.h"
#include "shared/ui/imagebutton.h"
#include "shared/ui/layouttable.h"
#include "shared/ui/messages.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

namespace {

const Layout::Table &controls()
{
    using namespace Layout;
    // Built once. Options and the share box are positioned inside their frames. Text1 starts with
    // an example share path that `load` overwrites only for a workstation.
    static const Table table = {
        {Frame, "Frame1", "本机工作模式", 120, 600, 3480, 780},
        {OptionButton, "Option1", "工作站", 150, 330, 1020, 300, "Frame1"},
        {OptionButton, "Option2", "服务器", 1200, 330, 1020, 300, "Frame1"},
        {OptionButton, "Option3", "本机运行", 2250, 330, 1170, 300, "Frame1"},
        {Frame, "Frame2", "请输入服务器的计算机名称和共享目录名称", 120, 1500, 3480, 2460},
        {TextBox, "Text1", "\\\\clserver\\clcrm$", 150, 330, 3180, 420, "Frame2"},
        {Label, "Label1",
         "注：如果服务器名称是：clserver，软件安装目录下的数据库目录\"clcrm\"的共享目录的名称是clcrm$，"
         "这里就输入\"\\\\clserver\\clcrm$\"",
         150, 870, 3180, 1440, "Frame2"},
        {Button, "command1", "连接测试", 570, 4110, 1200, 360},
        {Button, "command2", "保存", 2010, 4110, 1200, 360},
        {LinesBox, "Text2", {}, 3720, 570, 6420, 4230},
    };
    return table;
}

// The setup instructions, a line each, with their leading blanks.
QString instructions()
{
    // Each pair is the number of leading blanks and the line itself; the heading is pushed 26
    // blanks to the right.
    static const QList<QPair<int, const char *>> lines = {
        {26, "联网操作说明"},
        {0, "1.在网络中只能设置一台服务器,否则可能会出现数据存储和共享上混乱"},
        {0, "2.本软件安装在服务器上时,将安装目录里的'clcrm'目录设置成完全共享,"},
        {2, "共享名称为\"clcrm$\"，共享名称的最后一个字符$,表示在局域网上的"},
        {2, "其他用户是看不到本共享目录,但工作站上的软件是可以共享数据的,"},
        {2, "可以起到很好的安全作用，共享权限为允许网络用户更改文件夹，关闭"},
        {2, "windows防火墙，完成服务器端软件设置："},
        {0, "3.其他机器都安装同样软件，并在工作模式设置里设置成工作站，共享名"},
        {0, "称\"\\\\clserver\\clcrm$\",clserver表示工作站电脑要连接的服务器名称"},
        {0, "或IP地址，如果实际使用的服务器名称不是clserver，请将clserver改"},
        {0, "成实际服务器的名称，测试成功后，保存设置，测试失败不能保存，退出"},
        {0, "软件后再登录生效；"},
        {0, "4.服务器设置完成后，不要轻易改变服务器的网络设置(服务器的计算机"},
        {2, "名称,网络协议等等),否则会造成其他工作站无法登陆或出错"},
        {0, "5.如果变更服务器了,请重新配置每台工作站的网络设置"},
        {0, "6.本软件的网络版本的使用前提是每个工作站通过windows操作系统中的"},
        {2, "'网上邻居'可以看到准备充当服务器的电脑.具体windows中的网络联结"},
        {2, "可参考相关的资料或咨询相关技术工程师."},
    };
    QString text;
    // Every line, the last included, ends with a newline.
    for (const auto &[blanks, line] : lines)
        text += QString(blanks, QLatin1Char(' ')) + QString::fromUtf8(line) + QLatin1Char('\n');
    return text;
}

} // namespace

frmNetSet::frmNetSet(QWidget *parent)
    : SkinnedDialog(QStringLiteral("工作模式设置"), 10290, 5595, "Image1", "Image2", parent)
{
    Layout::build(this, controls());
    // Both group boxes fill their background with the form band colour instead of staying
    // transparent.
    for (const char *frame : {"Frame1", "Frame2"}) {
        auto *box = findChild<QGroupBox *>(QLatin1String(frame));
        box->setAutoFillBackground(true);
        QPalette pal = box->palette();
        pal.setColor(QPalette::Window, FormBands::background());
        box->setPalette(pal);
    }
    m_workstation = findChild<QRadioButton *>(QStringLiteral("Option1"));
    m_server = findChild<QRadioButton *>(QStringLiteral("Option2"));
    m_standAlone = findChild<QRadioButton *>(QStringLiteral("Option3"));
    // The group keeps the three options mutually exclusive.
    auto *group = new QButtonGroup(this);
    for (QRadioButton *option : {m_workstation, m_server, m_standAlone}) {
        group->addButton(option);
        // `clicked` fires only on a user click, so `load` calls `modeChosen` itself after checking
        // an option in code.
        connect(option, &QRadioButton::clicked, this, &frmNetSet::modeChosen);
    }
    m_share = findChild<QLineEdit *>(QStringLiteral("Text1"));
    m_share->setFont(QFont(QStringLiteral("MS Sans Serif"), 12));
    findChild<QLabel *>(QStringLiteral("Label1"))->setWordWrap(true);
    auto *help = findChild<QPlainTextEdit *>(QStringLiteral("Text2"));
    help->setFont(QFont(QStringLiteral("宋体"), 9));
    help->setLineWrapMode(QPlainTextEdit::NoWrap);
    help->setReadOnly(true);
    help->setPlainText(instructions());
    WorkModeNote::follow(m_share, help);

    m_test = findChild<ImageButton *>(QStringLiteral("command1"));
    connect(m_test, &ImageButton::clicked, this, &frmNetSet::testShare);
    connect(findChild<ImageButton *>(QStringLiteral("command2")), &ImageButton::clicked, this, &frmNetSet::save);

    load();
}

void frmNetSet::load()
{
    // Read from the local database, not the one in use, so the mode belongs to this machine
    // whatever it is connected to.
    const auto local = DriveInfo::settings(Db::local());
    // With no settings readable, stand-alone is checked.
    if (!local) {
        // Nothing readable: the machine runs on its own file.
        m_standAlone->setChecked(true);
    } else if (local->workModel == QLatin1String(WorkMode::workstation)) {
        m_workstation->setChecked(true);
        // The share path is shown only when the stored mode is workstation.
        m_share->setText(local->workPath);
    } else if (local->workModel == QLatin1String(WorkMode::server)) {
        m_server->setChecked(true);
    } else if (local->workModel == QLatin1String(WorkMode::standAlone)) {
        m_standAlone->setChecked(true);
    } else {
        // An unrecognised mode leaves every option unchecked and skips `modeChosen`.
        return; // no mode chosen: both controls stay enabled
    }
    modeChosen();
}

void frmNetSet::modeChosen()
{
    // Server or stand-alone disables the share box and the test; it keeps its text.
    const bool workstation = m_workstation->isChecked();
    m_share->setEnabled(workstation);
    m_test->setEnabled(workstation);
}

QString frmNetSet::chosenMode() const
{
    if (m_workstation->isChecked())
        return QLatin1String(WorkMode::workstation);
    if (m_server->isChecked())
        return QLatin1String(WorkMode::server);
    if (m_standAlone->isChecked())
        return QLatin1String(WorkMode::standAlone);
    // With no option checked, an empty mode is passed on to `WorkMode::save`.
    return {};
}

void frmNetSet::testShare()
{
    // Tests the path as typed, whether or not it has been saved.
    if (WorkMode::shareReachable(m_share->text()))
        Messages::notice(this, QStringLiteral("测试成功"), QStringLiteral("连接测试"));
    else
        Messages::critical(this, QStringLiteral("测试失败"), QStringLiteral("连接测试"));
}

void frmNetSet::save()
{
    // Always written to the local database; each status gets its own message. A saved mode takes
    // effect only after a restart.
    const WorkMode::SaveOutcome saved = WorkMode::save(Db::local(), chosenMode(), m_share->text());
    switch (saved.status) {
    case WorkMode::Status::EmptyShare:
        Messages::information(this, QStringLiteral("共享目录名称不能为空"));
        return;
    case WorkMode::Status::BadAddress:
        Messages::information(this, WorkMode::badAddressMessage());
        return;
    case WorkMode::Status::Failed:
        Messages::saveFailed(this, saved.reason);
        return;
    case WorkMode::Status::Saved:
        Messages::information(this, QStringLiteral("设置成功,重新启动程序后生效！"));
        return;
    }
}

QList<QWidget *> frmNetSet::saveButtons() const
{
    // Only Save is listed; the connection test is not.
    return OpeningReads::named(this, {"command2"});
}
