#pragma once

#include <QString>

// Member photos and attachments: copies of the operator's files kept in the
// folders Photo and AttechFiles beside the database in use, under names made
// from the moment of the copy. The member row stores only that name.
namespace MemberFiles {

enum class Kind { Photo, Attachment };

// The open-file filters of the photo and the attachment pickers.
QString photoFilter();
QString attachmentFilter();

// The folder of that kind beside the database in use.
QString folder(Kind kind);
// The member column that names the stored file: HY_pic or HY_Attfile.
QString column(Kind kind);

struct Copy
{
    Kind kind;
    QString storedName; // empty when nothing was copied
    QString error;      // why not, for the operator
};

// Copies `source` into its folder (made when missing) under a fresh
// StoredFileName. A file already there is never replaced.
Copy copyIn(const QString &source, Kind kind);

// The path of a stored file, or empty for an empty name or one that is not a
// plain file name inside the folder.
QString storedPath(const QString &storedName, Kind kind);

// Removes a copy made for a row that was not written.
void removeCopy(const QString &storedName, Kind kind);

} // namespace MemberFiles
