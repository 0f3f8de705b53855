#pragma once

#include <QString>

// File names that come from the database (recordings, photos, attachments) are
// only trusted as plain names inside their own folder.
namespace FileNames {

// A name without folders, separators or "..", and not blank.
bool isPlain(const QString &name);

// The path of a plain `name` inside `folder`; empty for any other name.
QString inFolder(const QString &folder, const QString &name);

} // namespace FileNames
