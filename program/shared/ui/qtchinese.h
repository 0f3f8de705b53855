#pragma once

class QCoreApplication;

// Qt's own texts in Chinese, whatever the machine's language: Qt's catalogs
// (Debian package qt6-translations-l10n), and the texts Qt 6 moved to a
// context its Chinese catalog does not know yet (the file dialog's "Folder").
namespace QtChinese {

// Loads and installs the catalogs of Qt's widgets and dialogs, its
// multimedia and its serial port; one that is not installed is left out.
void install(QCoreApplication &app);

} // namespace QtChinese
