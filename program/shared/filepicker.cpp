/*
 * File selection goes through a replaceable Service held in a function-local static. install swaps
 * it in, returning the previous one, and null restores the real picker, which opens a file dialog
 * with only the given filter.
 */
#include "filepicker.h"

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
};

std::unique_ptr<Service> &current()
{
    static std::unique_ptr<Service> service = std::make_unique<RealPicker>();
    return service;
}

} // namespace

std::unique_ptr<Service> install(std::unique_ptr<Service> service)
{
    auto previous = std::move(current());
    current() = service ? std::move(service) : std::make_unique<RealPicker>();
    return previous;
}

QString openFileName(QWidget *parent, const QString &filter)
{
    return current()->openFileName(parent, filter);
}

} // namespace FilePicker
