/*
 * Runs MemberExport::write away from the window's thread through a WindowWork that is kept as a
 * named child of the window. The background step opens its own read-only connection and passes row
 * counts on as progress. The finishing step shows the failure, or opens the workbook and says
 * where it is when no program opens it.
 */
#include "memberexportrun.h"

#include "memberexport.h"

#include "shared/data/sessions/database.h"
#include "shared/ui/desktop.h"
#include "shared/ui/messages.h"
#include "shared/ui/windowwork.h"

#include <QWidget>

namespace MemberExportRun {

void start(QWidget *window, const ListQuery &lastMemberQuery)
{
    // One export at a time from a window, kept with it.
    const QString name = QStringLiteral("memberExport");
    // Only direct children are searched by name, so calls on the same window reuse one WindowWork.
    auto *work = window->findChild<WindowWork *>(name, Qt::FindDirectChildrenOnly);
    if (!work) {
        work = new WindowWork(window, QStringLiteral("正在导出会员资料，已写 %1 行…"));
        work->setObjectName(name);
    }
    const QString path = MemberExport::defaultPath();
    work->start<Result>(
        Db::inUse(),
        [lastMemberQuery, path](AsideWork::Control &control) {
            QString why;
            // A read-only connection of its own, separate from the main thread's connection.
            const Db::Connection aside = control.open(Db::Access::ReadOnly, &why);
            if (!aside.isValid())
                return Result::failed(Reason::noDatabase(), why);
            return MemberExport::write(aside, lastMemberQuery, path, [&](qint64 rows) { control.progress(rows); });
        },
        [window, path](Result written) {
            if (!written) {
                Messages::critical(window, QStringLiteral("导出失败：") + written.error, QStringLiteral("导出资料"));
                return;
            }
            // Without a program to open it the click would look dead.
            if (!Desktop::openFile(path))
                Messages::notice(window, MemberExport::notOpened(path), QStringLiteral("导出资料"));
        });
}

} // namespace MemberExportRun
