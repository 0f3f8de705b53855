#pragma once

#include <QStringList>

class QCoreApplication;

// Qt's own texts in Chinese, whatever the machine's language: Qt's catalogs
// (Debian package qt6-translations-l10n), and the texts Qt 6 moved to a
// context its Chinese catalog does not know yet (the file dialog's "Folder").
namespace QtChinese {

// The catalogs loaded: Qt's widgets and dialogs, its multimedia and serial port.
const QStringList &catalogs();

// Loads and installs them; the catalogs that could not be found are returned.
QStringList install(QCoreApplication &app);

} // namespace QtChinese
