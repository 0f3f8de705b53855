#include "frmrestore.h"

#include "shared/ui/imagebutton.h"
#include "shared/ui/layouttable.h"
#include "shared/ui/twips.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QTreeWidget>

namespace {

const Layout::Table &controls()
{
    using namespace Layout;
    static const Table table = {
        {Label, "Label1", "bak 中的备份（数据大量减少之前的保留在前）：选中一个，下面是把它放回的步骤。", 240, 600, 11160, 300},
        {ListView, "ListView1", {}, 120, 960, 11400, 2400},
        {Label, "Label2", "放回的步骤（可以选中复制）：", 240, 3480, 11160, 300},
        {LinesBox, "Text1", {}, 120, 3810, 11400, 4320},
        {Button, "Command1", "关  闭", 10425, 8250, 1095, 375},
    };
    return table;
}

struct Column
{
    const char *header;
    int widthTwips;
};

const Column columns[] = {{"备份时间", 1900}, {"会员", 1000}, {"消费记录", 1100}, {"说明", 3900}, {"文件", 3300}};

} // namespace

frmRestore::frmRestore(QWidget *parent)
    : SkinnedDialog(QStringLiteral("数据恢复"), 11640, 9750, "Image1", "Image2", parent)
{
    Layout::build(this, controls());
    connect(findChild<ImageButton *>(QStringLiteral("Command1")), &ImageButton::clicked, this, &QWidget::close);

    m_list = findChild<QTreeWidget *>(QStringLiteral("ListView1"));
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QStringList headers;
    for (const Column &c : columns)
        headers << QString::fromUtf8(c.header);
    m_list->setColumnCount(int(headers.size()));
    m_list->setHeaderLabels(headers);
    m_list->header()->setStretchLastSection(true);
    for (int i = 0; i < int(headers.size()); ++i)
        m_list->setColumnWidth(i, Twips::px(columns[i].widthTwips));

    m_steps = findChild<QPlainTextEdit *>(QStringLiteral("Text1"));
    m_steps->setReadOnly(true);
    m_steps->setLineWrapMode(QPlainTextEdit::WidgetWidth);

    // A dump is read with pg_restore, a while for a large shop.
    m_restore = RestoreSteps::forDatabaseInUse();
    for (const RestoreSteps::Backup &backup : std::as_const(m_restore.backups)) {
        auto *row = new QTreeWidgetItem(QStringList{
            backup.made.toString(QStringLiteral("yyyy-MM-dd HH:mm")),
            backup.holds ? QString::number(backup.holds->members) : QString(),
            backup.holds ? QString::number(backup.holds->consumptions) : QString(),
            RestoreSteps::noteOf(backup),
            QFileInfo(backup.path).fileName(),
        });
        for (const int number : {1, 2})
            row->setTextAlignment(number, Qt::AlignRight | Qt::AlignVCenter);
        m_list->addTopLevelItem(row);
    }
    connect(m_list, &QTreeWidget::currentItemChanged, this, &frmRestore::showSteps);
    if (!m_restore.failure.isEmpty())
        OpeningReads::readFailed(this, m_restore.failure);
    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0));
    else
        m_steps->setPlainText(QStringLiteral("数据文件夹的 bak 中还没有备份。退出本程序时，对“退出前需要备份数据吗？”回答“确定”，"
                                             "就会做一个备份。"));
}

void frmRestore::showSteps()
{
    const int row = m_list->indexOfTopLevelItem(m_list->currentItem());
    if (row < 0 || !m_restore.steps) {
        m_steps->setPlainText(m_restore.failure);
        return;
    }
    m_steps->setPlainText(m_restore.steps(m_restore.backups.at(row)));
}

QList<QWidget *> frmRestore::saveButtons() const
{
    return {};
}
