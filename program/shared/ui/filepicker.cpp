/*
 * Routes the open- and save-file dialogs through a replaceable service. Each free function calls
 * whatever Slot holds, RealPicker by default, so an installed service can answer in place of Qt's
 * dialogs.
 */
#include "filepicker.h"

#include "shared/data/state/replaceableservice.h"

#include <QFileDialog>

namespace FilePicker {
namespace {

class RealPicker : public Service
{
public:
    QString openFileName(QWidget *parent, const QString &filter) override
    {
        // No caption: the dialog keeps the platform's own title.
        return QFileDialog::getOpenFileName(parent, QString(), QString(), filter);
    }
    QString saveFileName(QWidget *parent, const QString &filter, const QString &suggested) override
    {
        // `suggested` goes in as Qt's starting-directory argument, so it can name a folder or a
        // file; the filter comes last, in Qt's order.
        return QFileDialog::getSaveFileName(parent, QString(), suggested, filter);
    }
};

using Slot = ReplaceableService<Service, RealPicker>;

} // namespace

std::unique_ptr<Service> install(std::unique_ptr<Service> service)
{
    return Slot::install(std::move(service));
}

QString openFileName(QWidget *parent, const QString &filter)
{
    return Slot::get().openFileName(parent, filter);
}

QString saveFileName(QWidget *parent, const QString &filter, const QString &suggested)
{
    return Slot::get().saveFileName(parent, filter, suggested);
}

} // namespace FilePicker
