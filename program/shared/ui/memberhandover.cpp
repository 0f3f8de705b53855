/*
 * Reads the member of the open detail dialog straight from its line edits by object name; a box
 * that is missing gives an empty string rather than a failure.
 */
#include "memberhandover.h"

#include "shared/data/state/appstate.h"

#include <QLineEdit>
#include <QWidget>

std::optional<MemberHandover> MemberHandover::fromDetailDialog()
{
    const auto *dialog = qobject_cast<const QWidget *>(appState().MemberDetailWindow.data());
    if (!dialog)
        return std::nullopt;
    auto text = [dialog](const char *name) {
        const auto *box = dialog->findChild<QLineEdit *>(QLatin1String(name));
        return box ? box->text() : QString();
    };
    return MemberHandover{text("text1"), text("HY_NO"), text("HY_XM")};
}
