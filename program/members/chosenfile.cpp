/*
 * Copies a chosen photo or attachment in; on failure it shows why, adds that the member is saved
 * without the file, and returns an empty name.
 */
#include "chosenfile.h"

#include "shared/ui/messages.h"

QString copyChosenFile(QWidget *parent, const QString &source, MemberFiles::Kind kind)
{
    const MemberFiles::Copy copy = MemberFiles::copyIn(source, kind);
    if (copy.storedName.isEmpty())
        Messages::critical(parent, copy.error + QStringLiteral("\n会员资料将不带此文件保存。"),
                           kind == MemberFiles::Kind::Photo ? QStringLiteral("保存照片") : QStringLiteral("保存附件"));
    return copy.storedName;
}
