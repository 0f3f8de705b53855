/*
 * First step of the member import: a dialog where the operator types, or browses to, an Access
 * .mdb file. Its controls are built from a layout table and then found by object name, so the
 * names in the table and in the findChild calls must match. Next checks the extension and that the
 * file opens. It then hides this dialog rather than closing it and opens the mapping step, which
 * reads the path back from it.
 */
#include "inpordat.h"

#include "accessfile.h"
#include "inpordatnex.h"
#include "memberimport.h"

#include "shared/ui/filepicker.h"
#include "shared/ui/imagebutton.h"
#include "shared/ui/layouttable.h"
#include "shared/ui/messages.h"
#include "shared/ui/windowregistry.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

QWidget *plainButton(QWidget *parent)
{
    // A plain push button, not an image button, so its clicked signal is connected through
    // QPushButton.
    return new QPushButton(QStringLiteral("浏览"), parent);
}

const Layout::Table &controls()
{
    using namespace Layout;
    static const Table table = {
        {TextBox, "Text1", {}, 240, 780, 3120, 330},
        {Custom, "Command1", {}, 3450, 765, 900, 360, {}, plainButton},
        {Label, "Label1", "注：请先把Excel文件转成Access数据库文件再导入", 240, 1290, 4110, 600},
        {Button, "command2", "下一步", 1020, 2220, 1050, 360},
        {Button, "command3", "关闭", 2460, 2220, 1050, 360},
    };
    return table;
}

} // namespace

inpordat::inpordat(QWidget *parent)
    : SkinnedDialog(QStringLiteral("选择数据库"), 4680, 3630, "Image1", "Image2", parent)
{
    // No close box: the dialog closes through its own button.
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    Layout::build(this, controls());
    m_path = findChild<QLineEdit *>(QStringLiteral("Text1"));
    auto *note = findChild<QLabel *>(QStringLiteral("Label1"));
    note->setWordWrap(true);
    note->setFont(QFont(QStringLiteral("宋体"), 10.5));
    QPalette pal = note->palette();
    pal.setColor(QPalette::WindowText, Qt::blue);
    note->setPalette(pal);

    connect(findChild<QPushButton *>(QStringLiteral("Command1")), &QPushButton::clicked, this, &inpordat::browse);
    connect(findChild<ImageButton *>(QStringLiteral("command2")), &ImageButton::clicked, this, &inpordat::next);
    connect(findChild<ImageButton *>(QStringLiteral("command3")), &ImageButton::clicked, this, &QWidget::close);
}

QString inpordat::sourcePath() const
{
    return m_path->text().trimmed();
}

void inpordat::browse()
{
    const QString chosen = FilePicker::openFileName(this, QStringLiteral("Access Files(*.mdb);;All Files(*)"));
    if (!chosen.isEmpty())
        m_path->setText(chosen);
}

void inpordat::next()
{
    // The test is case-sensitive: a file ending in .MDB is refused as not Access.
    if (!sourcePath().endsWith(QLatin1String(".mdb"), Qt::CaseSensitive)) {
        Messages::information(this, QStringLiteral("您选择的是非Access数据库文件!"));
        return;
    }
    // A file that cannot be read as an Access database is refused here,
    // where the operator can choose another.
    if (!AccessFile::open(sourcePath())) {
        Messages::critical(this, MemberImport::unreadableSource(), QStringLiteral("导入数据"));
        return;
    }
    // Hidden, not closed: the mapping step reads the path through WindowRegistry::find<inpordat>,
    // and without this dialog it would see an empty path.
    hide();
    WindowRegistry::open<inpordatnex>();
}

QList<QWidget *> inpordat::saveButtons() const
{
    return {};
}
