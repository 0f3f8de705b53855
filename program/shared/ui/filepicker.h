#pragma once

#include <QString>
#include <QWidget>
#include <memory>

// The open- and save-file dialogs. Tests install a stand-in that answers from a script.
namespace FilePicker {

class Service
{
public:
    virtual ~Service() = default;
    // The chosen file's full path, or empty when the operator cancelled.
    // `filter` is in Qt's form: "图片文件(*.jpg);;所有文件(*)".
    virtual QString openFileName(QWidget *parent, const QString &filter) = 0;
    // The path to write to, or empty when the operator cancelled; the dialog
    // starts at `suggested`.
    virtual QString saveFileName(QWidget *parent, const QString &filter, const QString &suggested) = 0;
};

// Replaces the service; the previous one is returned. Null restores the real dialog.
std::unique_ptr<Service> install(std::unique_ptr<Service> service);

QString openFileName(QWidget *parent, const QString &filter);
QString saveFileName(QWidget *parent, const QString &filter, const QString &suggested = QString());

} // namespace FilePicker
