#pragma once

#include <QByteArray>
#include <QColor>
#include <QMap>
#include <QString>
#include <QStringList>

// Files that tests choose and find, made and read in one line.
namespace FixtureFiles {

// Writes `content` to `path`, making its folder.
void write(const QString &path, const QByteArray &content);
QByteArray contentOf(const QString &path);
// A small JPEG picture of one colour.
void writePicture(const QString &path, const QColor &colour);
// The plain files of a folder, sorted by name.
QStringList filesIn(const QString &folder);
// A SQLite database file made by running `statements` on a new file; with
// only a pragma, a sound file that holds no table.
void writeSqlite(const QString &path, const QStringList &statements);
// Runs `statements` on the shop file at `path` as an earlier version of the
// program did, whose fold rule (textfold()) took every text as it is: the
// file's keys and indexes as that version left them. `texts` are bound, in
// order, to the statements' placeholders.
void writeUnderEarlierFold(const QString &path, const QStringList &statements, const QStringList &texts = {});
// The same with a journal beside it, as a writer leaves it when it is
// killed in the middle of a transaction that already reached the file: the
// next writer (or reader) of the file would play the journal back.
void writeSqliteLeftMidWrite(const QString &path, const QStringList &statements);
// Cuts the last `bytes` off a file, as an interrupted copy leaves it.
void cutShort(const QString &path, qint64 bytes);
// Every file beneath `folder` by its relative path, with its content: what
// stayed as it was.
QMap<QString, QByteArray> tree(const QString &folder);
// A file of the repository (relative to its top folder), for test data kept
// there.
QString source(const QString &relative);

} // namespace FixtureFiles
