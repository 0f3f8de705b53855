/*
 * Routes every message box through one replaceable Service, which defaults to a QMessageBox-based
 * one, and counts the boxes that report a read failure. Each public helper builds a Box and hands
 * it to the private show(), which checks the text before passing the box to the service that Slot
 * holds. QtService maps Box icons and buttons onto a QMessageBox. It either runs the box modally
 * and maps the clicked button to an Answer, or shows a non-modal box and answers Ok at once.
 */
#include "messages.h"

#include "shared/data/state/programinfo.h"
#include "shared/data/saves/result.h"

#include "shared/data/state/replaceableservice.h"

#include <QMessageBox>

namespace Messages {
namespace {

// Shared by the modal and non-modal paths, so both show the same title, text, icon and buttons.
void dress(QMessageBox &mb, const Box &box)
{
    mb.setWindowTitle(box.title);
    mb.setText(box.text);
    switch (box.icon) {
    case Icon::None: mb.setIcon(QMessageBox::NoIcon); break;
    case Icon::Information: mb.setIcon(QMessageBox::Information); break;
    case Icon::Critical: mb.setIcon(QMessageBox::Critical); break;
    case Icon::Question: mb.setIcon(QMessageBox::Question); break;
    }
    switch (box.buttons) {
    case Buttons::Ok: mb.setStandardButtons(QMessageBox::Ok); break;
    case Buttons::YesNo: mb.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case Buttons::OkCancel: mb.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    }
}

class QtService : public Service
{
public:
    Answer show(QWidget *parent, const Box &box) override
    {
        // The box is parented and deleted when closed, so no answer can be read back; Ok is
        // returned at once whatever the operator clicks later.
        if (!box.waits) {
            auto *aside = new QMessageBox(parent);
            aside->setAttribute(Qt::WA_DeleteOnClose);
            aside->setWindowModality(Qt::NonModal);
            dress(*aside, box);
            aside->show();
            return Answer::Ok;
        }
        QMessageBox mb(parent);
        dress(mb, box);
        switch (mb.exec()) {
        case QMessageBox::Yes: return Answer::Yes;
        case QMessageBox::No: return Answer::No;
        case QMessageBox::Ok: return Answer::Ok;
        // Any other result counts as No for a Yes/No box and as Cancel otherwise, so askYesNo and
        // askOkCancel both read it as a refusal.
        default: return box.buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
        }
    }
};

using Slot = ReplaceableService<Service, QtService>;

// Counts for the whole program, not per window, and is only ever incremented, so callers compare a
// value taken before with one taken after.
int readFailures = 0;

Answer show(QWidget *parent, const Box &box)
{
    // Counted before the service is asked, so a replacement service still moves the count; only
    // texts that begin with the read-failure reason count.
    if (box.text.startsWith(Reason::readFailed()))
        ++readFailures;
    return Slot::get().show(parent, box);
}

} // namespace

QString programTitle()
{
    return ProgramInfo::title();
}

std::unique_ptr<Service> install(std::unique_ptr<Service> service)
{
    return Slot::install(std::move(service));
}

void information(QWidget *parent, const QString &text)
{
    show(parent, {text, programTitle(), Icon::None, Buttons::Ok});
}

void notice(QWidget *parent, const QString &text, const QString &title)
{
    show(parent, {text, title, Icon::Information, Buttons::Ok});
}

void critical(QWidget *parent, const QString &text, const QString &title)
{
    show(parent, {text, title, Icon::Critical, Buttons::Ok});
}

void criticalAside(QWidget *parent, const QString &text, const QString &title)
{
    show(parent, {text, title, Icon::Critical, Buttons::Ok, false});
}

bool askYesNo(QWidget *parent, const QString &text, const QString &title)
{
    return show(parent, {text, title, Icon::None, Buttons::YesNo}) == Answer::Yes;
}

bool askYesNo(QWidget *parent, const QString &text, const QString &title, Icon icon)
{
    return show(parent, {text, title, icon, Buttons::YesNo}) == Answer::Yes;
}

bool askOkCancel(QWidget *parent, const QString &text, const QString &title)
{
    return show(parent, {text, title, Icon::None, Buttons::OkCancel}) == Answer::Ok;
}

bool askOkCancel(QWidget *parent, const QString &text, const QString &title, Icon icon)
{
    return show(parent, {text, title, icon, Buttons::OkCancel}) == Answer::Ok;
}

void saveFailed(QWidget *parent, const QString &reason, const QString &title)
{
    critical(parent, QStringLiteral("保存失败：") + reason, title);
}

int readFailuresSaid()
{
    return readFailures;
}

} // namespace Messages
