// The main window's commands on its lists and its data: new, open, delete,
// re-sort, quick search, member-number lookup, export, printing, backups and
// the close sequence.
#include "frmmain.h"

#include "listmodel.h"
#include "maincanvas.h"
#include "listqueries.h"
#include "memberexportrun.h"
#include "memberlookup.h"
#include "quicksearch.h"
#include "recorddeletion.h"
#include "windowplace.h"

#include "shared/backup/databasebackup.h"

#include "shared/data/state/appstate.h"
#include "shared/data/sessions/database.h"
#include "shared/data/files/folders.h"
#include "shared/data/state/notifier.h"
#include "shared/data/state/programinfo.h"
#include "shared/data/state/rights.h"
#include "shared/ui/desktop.h"
#include "shared/ui/filepicker.h"
#include "shared/ui/listfailures.h"
#include "shared/ui/messages.h"
#include "shared/ui/openers.h"
#include "shared/ui/twips.h"
#include "shared/ui/unsuresave.h"
#include "shared/ui/windowregistry.h"
#include "shared/ui/windowwork.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>

#include <limits>

namespace {

// The add dialog of each list, by the menu item that opens it.
QString newRecordCommand(ListMode mode)
{
    switch (mode) {
    case ListMode::Members: return QStringLiteral("mnuAddCust");
    case ListMode::Interactions: return QStringLiteral("mnujiaowan");
    case ListMode::PointsExchanges: return QStringLiteral("mnuAddSales");
    case ListMode::Sales: return QStringLiteral("mnu56577");
    case ListMode::Feedback: return QStringLiteral("mnufankui");
    }
    // The switch covers all five modes, so this empty name is returned only for a value outside
    // the enumeration.
    return {};
}

// Pairs the record kind that openRecord stores in CurrentRecordId with the name of the dialog it
// then opens for that list.
struct Detail
{
    RecordKind kind;
    const char *opener; // null: the list has no detail dialog
};

// The points-exchange list has a kind but no dialog, so opening one of its rows sets the current
// record id and opens nothing.
Detail detailOf(ListMode mode)
{
    switch (mode) {
    case ListMode::Members: return {RecordKind::Member, "frmCustDetail"};
    case ListMode::Interactions: return {RecordKind::Interaction, "ActionDetal"};
    case ListMode::PointsExchanges: return {RecordKind::PointsExchange, nullptr};
    case ListMode::Sales: return {RecordKind::Sale, "SalesDetail"};
    case ListMode::Feedback: return {RecordKind::Feedback, "ServiceDetal"};
    }
    return {RecordKind::None, nullptr};
}

// SelectFun() gives the mode as text, so this compares it with the member list's text rather than
// converting it to a ListMode.
bool isMemberList(const QString &mode)
{
    return mode == ListModes::text(ListMode::Members);
}

} // namespace

// The key comes from the model by the current row's index; with no current row it is 0, which the
// callers treat as no record.
qint64 frmMain::currentKey() const
{
    const QModelIndex current = m_grid->currentIndex();
    return current.isValid() ? m_model->keyAt(current.row()) : 0;
}

void frmMain::selectFirstRow()
{
    // Like the grid users know: a list starts on its first row.
    if (m_model->rowCount() > 0)
        m_grid->selectRow(0);
}

// A mode text that matches none of the five lists opens nothing.
void frmMain::NewRecord()
{
    if (const auto mode = ListModes::fromText(SelectFun()))
        Openers::run(newRecordCommand(*mode));
}

void frmMain::openRecord(int row)
{
    // Cleared before any check, so a row rejected below leaves no id from an earlier open behind.
    appState().CurrentRecordId = {};
    const qint64 key = m_model->keyAt(row);
    // The id slot holds a qint32, so a key that is not positive, or one past qint32's range, opens
    // nothing rather than being cut to 32 bits.
    if (key <= 0 || key > std::numeric_limits<qint32>::max())
        return;
    const auto mode = ListModes::fromText(SelectFun());
    if (!mode)
        return;
    const Detail detail = detailOf(*mode);
    appState().CurrentRecordId = {detail.kind, qint32(key)};
    if (detail.opener)
        Openers::run(QLatin1String(detail.opener));
}

// Only the member list re-sorts on a column; for the other lists the request is ignored.
void frmMain::sortMembers(int column)
{
    if (isMemberList(SelectFun()))
        DataGridFresh(ListQueries::membersSortedBy(column));
}

void frmMain::popUpNewMenu(const QPoint &globalPos)
{
    m_popup->popup(globalPos);
}

void frmMain::popUpItemChosen(const QString &item, const QString &sameAsMenuItem)
{
    // When the item's own name is not run (run returns false), the same-named menu item is tried;
    // the member-detail close request goes out either way.
    if (!Openers::run(item))
        Openers::run(sameAsMenuItem);
    emit notifier().memberDetailCloseRequested();
}

// The steps run in this order: confirm, find the list, check the list's deletion right, then
// delete; a refusal at any step leaves the list as it is.
void frmMain::DeleteCurrentRecord()
{
    if (!Messages::askYesNo(this, QStringLiteral("真要删除当前记录吗？")))
        return;
    const auto mode = ListModes::fromText(SelectFun());
    if (!mode)
        return;
    const RecordDeletion::Rule rule = RecordDeletion::rule(*mode);
    if (!Rights::has(rule.right)) {
        Messages::critical(this, rule.refusal, QStringLiteral("删除资料"));
        return;
    }
    // With no current row the key is 0, and that is handled as a record already gone, so the user
    // gets the same message.
    const qint64 key = currentKey();
    const RecordDeletion::Outcome outcome =
        key > 0 ? RecordDeletion::remove(Db::inUse(), *mode, key) : RecordDeletion::Outcome{RecordDeletion::Outcome::Gone, {}};
    if (outcome.status == RecordDeletion::Outcome::Gone) {
        Messages::information(this, QStringLiteral("记录不存在,可能已经被删除"));
        return;
    }
    // A failed delete still reloads the list below; only a member deleted without failure is
    // announced with its key.
    if (outcome.status == RecordDeletion::Outcome::Failed)
        Messages::critical(this, QStringLiteral("删除失败：") + outcome.error, QStringLiteral("删除资料"));
    else if (*mode == ListMode::Members)
        emit notifier().memberChanged(key);
    // The whole list of the scope again; a search or tree filter is dropped.
    if (*mode == ListMode::Members)
        CompanyList();
    else
        showList(*mode, ListQueries::list(*mode));
}

void frmMain::quickSearch()
{
    const QString field = m_searchFields->currentText();
    const QString op = m_canvas->findChild<QComboBox *>(QStringLiteral("Combo2"))->currentText();
    const QString value = m_canvas->findChild<QLineEdit *>(QStringLiteral("Text1"))->text();
    const auto mode = ListModes::fromText(SelectFun());
    // The search runs even when the mode text is unknown, as Members, so that an incomplete
    // condition is reported before the unknown mode ends the command without a word.
    const QuickSearch::Outcome found =
        QuickSearch::search(mode.value_or(ListMode::Members), field, op, value);
    if (found.problem == QuickSearch::Problem::Incomplete) {
        Messages::information(this, QStringLiteral("查询条件不足！"));
        return;
    }
    if (!mode)
        return;
    if (found.problem == QuickSearch::Problem::BadDate) {
        // The list without the condition, as the list is shown.
        Messages::information(this, QStringLiteral("请填入正确的日期格式"));
        if (*mode == ListMode::Members)
            DataGridFresh(found.query);
        else
            showList(*mode, found.query);
        return;
    }
    showFound(*mode, found.query);
}

void frmMain::lookUpMemberNumber()
{
    // A lookup asked for while one is still running is dropped; otherwise the box is emptied as
    // soon as its text is taken.
    if (m_lookingUp->isRunning())
        return;
    auto *box = m_canvas->findChild<QLineEdit *>(QStringLiteral("Text2"));
    const QString typed = box->text();
    box->clear();
    // Away from the window, as every search.
    readOrSayAside<std::optional<qint32>>(
        m_lookingUp, this,
        [typed](const Db::Connection &db, QString *error) -> std::optional<std::optional<qint32>> {
            const std::optional<qint32> member = MemberLookup::find(db, typed, error);
            // A miss that set an error text is returned as the outer nullopt; a miss with no error
            // is an empty inner optional, which the second callback reports as not found.
            if (!member && !error->isEmpty())
                return std::nullopt;
            return member;
        },
        [this](std::optional<qint32> member) {
            if (!member) {
                Messages::information(this, QStringLiteral("此客户没找到"));
                return;
            }
            // The found member becomes the current record before frmCustDetail opens, in the same
            // way openRecord sets it.
            appState().CurrentRecordId = {RecordKind::Member, *member};
            Openers::run(QStringLiteral("frmCustDetail"));
        });
}

void frmMain::exportCommand()
{
    // Only the member list exports; the right is checked only after this, in Exporttoexcel.
    if (!isMemberList(SelectFun())) {
        Messages::information(this, QStringLiteral("只有在会员列表状态下才能将查询结果导出到Excel文件"));
        return;
    }
    Exporttoexcel();
}

void frmMain::Exporttoexcel()
{
    if (!Rights::has(QStringLiteral("per"))) {
        Messages::critical(this, QStringLiteral("您无权导出会员资料"), QStringLiteral("导出资料"));
        return;
    }
    // What is exported is the query held in LastMemberQuery, not the rows selected in the grid.
    MemberExportRun::start(this, appState().LastMemberQuery);
}

void frmMain::printMembers(const QString &report, const QString &notInMemberList)
{
    if (!isMemberList(SelectFun())) {
        Messages::information(this, notInMemberList);
        return;
    }
    // The printouts refuse without the right, as their commands are off.
    if (!Openers::run(report))
        Messages::information(this, QStringLiteral("打印报表暂不可用"));
}

void frmMain::backUpDatabase()
{
    // notMadeHere() gives a reason when a backup cannot be made from this program, and the dialog
    // stops with that reason as a notice.
    if (const auto why = DatabaseBackup::notMadeHere()) {
        Messages::notice(this, *why, QStringLiteral("数据备份"));
        return;
    }
    const QString chosen =
        FilePicker::saveFileName(this, DatabaseBackup::chosenCopyFilter(), DatabaseBackup::chosenCopyFolder());
    // An empty name means the picker was cancelled.
    if (chosen.isEmpty())
        return;
    // The dialog asked about the name as typed, not about the one with its ending.
    const QString target = DatabaseBackup::chosenCopyTarget(chosen);
    if (target != chosen && QFileInfo::exists(target)
        && !Messages::askYesNo(this, QStringLiteral("%1 已存在，要替换它吗？").arg(QDir::toNativeSeparators(target)),
                               QStringLiteral("数据备份")))
        return;
    // The outcome of the copy, success or failure, reaches the user through showBackupSaid.
    showBackupSaid(DatabaseBackup::copySaid(target));
}

void frmMain::showBackupSaid(const DatabaseBackup::Said &said)
{
    // A failure shows as a critical message; anything else shows as a notice, under the same
    // title.
    if (said.failed)
        Messages::critical(this, said.text, QStringLiteral("数据备份"));
    else
        Messages::notice(this, said.text, QStringLiteral("数据备份"));
}

void frmMain::openHelp()
{
    const QString help = ProgramFiles::file(QStringLiteral("ClCRMSimple.CHM"));
    // The help file is looked up among the program files and opened with the desktop's handler
    // only when it exists.
    if (!QFileInfo::exists(help)) {
        Messages::information(this, QStringLiteral("帮助文件未随程序提供"));
        return;
    }
    Desktop::openFile(help);
}

void frmMain::ExitBackup()
{
    showBackupSaid(DatabaseBackup::exitBackupSaid());
}

void frmMain::reportUnfinishedBackup(const QString &said)
{
    // An empty text means there is nothing to report, and no dialog shows.
    if (!said.isEmpty())
        Messages::notice(this, said, QStringLiteral("数据备份"));
}

void frmMain::runCloseSequence()
{
    // The exit backup is made only when the user answers OK; Cancel skips the backup but the close
    // still goes on.
    if (Messages::askOkCancel(this, QStringLiteral("退出前需要备份数据吗？"), ProgramInfo::title(),
                              Messages::Icon::Information))
        ExitBackup();
    // Every other window goes first (the caller-ID window writes its own place
    // as it goes), so that this window's place is the one kept.
    WindowRegistry::closeAll();
    // A minimized window saves no place, so the place kept before stands.
    if (isMinimized())
        return;
    const QRect outer = frameGeometry();
    // Each of x, y, width and height is multiplied by Twips::perPixel, so the place is kept in
    // twips; if perPixel were 15, a 800-pixel width would be saved as 12000.
    WindowPlace::save({outer.x() * Twips::perPixel, outer.y() * Twips::perPixel, outer.width() * Twips::perPixel,
                       outer.height() * Twips::perPixel});
}

void frmMain::closeEvent(QCloseEvent *event)
{
    // A copy that ended at once because another runs has nothing to close.
    if (m_canvas && !m_closing) {
        // A window whose save is in doubt asks before anything else: kept
        // open, the program stays as it is, its exit backup not yet made.
        if (!UnsureSave::closeWindowsInDoubt()) {
            // Ignoring the event keeps the main window, and so the program, open.
            event->ignore();
            return;
        }
        // Set before the sequence runs, so any later close event on this window is accepted
        // without running the sequence again.
        m_closing = true;
        runCloseSequence();
    }
    // Reached both after the sequence and when it is skipped, so the window always closes once
    // past the unsure-save check.
    event->accept();
}
