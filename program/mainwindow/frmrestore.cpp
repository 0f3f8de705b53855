/*
 * Builds the restore dialog from a fixed control table, then fills a five-column list with the
 * backups that RestoreSteps finds for the database in use, in the order it gives them. Each row's
 * height is measured from its note, so a wrapped note fits in full. Choosing a row shows that
 * backup's steps as text; showSteps finds the backup by the row's index in m_restore.backups,
 * which holds because the rows are added one per backup, in order. The first row is selected last,
 * after the connection is made, so its steps show at once.
 */
#include "frmrestore.h"

#include "datafolderview.h"

#include "shared/data/files/folders.h"
#include "shared/ui/imagebutton.h"
#include "shared/ui/layouttable.h"
#include "shared/ui/twips.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTreeWidget>

namespace {

const Layout::Table &controls()
{
    using namespace Layout;
    // A function-local static, built on first use and returned by reference.
    static const Table table = {
        {Label, "lblDataFolder", "数据文件夹：", 240, 600, 1200, 300},
        {LinesBox, "txtDataFolder", {}, 1440, 600, 9960, 300},
        {Label, "Label1", "bak 中的备份（数据大量减少之前的保留在前）：选中一个，下面是把它放回的步骤。", 240, 960, 11160, 300},
        {ListView, "ListView1", {}, 120, 1290, 11400, 2070},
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

// The index of "说明" in columns; the row-height code measures this column, so the two must change
// together.
constexpr int noteColumn = 3;
// Widths are in twips and become pixels through Twips::px when set.
const Column columns[] = {{"备份时间", 1800}, {"会员", 800}, {"消费记录", 1000}, {"说明", 4900}, {"文件", 2600}};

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
    // Headers and widths both come from columns, so index i names the same column in each.
    for (int i = 0; i < int(headers.size()); ++i)
        m_list->setColumnWidth(i, Twips::px(columns[i].widthTwips));
    // A held backup's note names its loss: it goes on a second line rather
    // than being cut.
    m_list->setUniformRowHeights(false);
    m_list->setWordWrap(true);
    m_list->setTextElideMode(Qt::ElideNone);
    DataFolderView::show(findChild<QPlainTextEdit *>(QStringLiteral("txtDataFolder")));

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
        // Columns 1 and 2 are the member and consumption counts; they are right-aligned and stay
        // empty when the backup has no holds.
        for (const int number : {1, 2})
            row->setTextAlignment(number, Qt::AlignRight | Qt::AlignVCenter);
        // The list makes every row one line high unless told how high.
        const int width = m_list->columnWidth(noteColumn) - 2 * m_list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_list) - 4;
        const QRect note = m_list->fontMetrics().boundingRect(QRect(0, 0, width, 0), Qt::TextWordWrap, row->text(noteColumn));
        // 4 pixels of padding are added to the measured text height so wrapped lines are not
        // clipped.
        row->setSizeHint(noteColumn, QSize(width, note.height() + 4));
        m_list->addTopLevelItem(row);
    }
    // Connected before the first row is selected, so selecting it calls showSteps.
    connect(m_list, &QTreeWidget::currentItemChanged, this, &frmRestore::showSteps);
    if (!m_restore.failure.isEmpty())
        OpeningReads::readFailed(this, m_restore.failure);
    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0));
    else
        m_steps->setPlainText(QStringLiteral("数据文件夹 %1 的 bak 中还没有备份。退出本程序时，对“退出前需要备份数据吗？”回答“确定”，"
                                             "就会做一个备份。")
                                  .arg(QDir::toNativeSeparators(DataFolder::path())));
}

void frmRestore::showSteps()
{
    const int row = m_list->indexOfTopLevelItem(m_list->currentItem());
    // With no current row, or no steps function, the failure text is shown instead; it may be
    // empty.
    if (row < 0 || !m_restore.steps) {
        m_steps->setPlainText(m_restore.failure);
        return;
    }
    m_steps->setPlainText(m_restore.steps(m_restore.backups.at(row)));
}

QList<QWidget *> frmRestore::saveButtons() const
{
    // The dialog has no save buttons.
    return {};
}
