/*
 * Builds and reads fixture files for tests: plain files, one-colour JPEG pictures, and SQLite
 * databases written with the SQLite C library rather than the program's own connection. One
 * internal runner prepares statements one at a time, binds the caller's texts across all of them
 * in order, and fails the test on any error; the public SQLite helpers go through it. The
 * mid-write helper forks a child that begins a transaction, spills pages into the file and exits
 * without committing. Failures use QTest macros, which mark the current test failed and return
 * from the helper.
 */
#include "fixturefiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTest>

#include <sqlite3.h>

#include <sys/wait.h>
#include <unistd.h>

namespace FixtureFiles {

void write(const QString &path, const QByteArray &content)
{
    // Makes any missing parent folders first, since QFile does not create them.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    f.write(content);
}

QByteArray contentOf(const QString &path)
{
    QFile f(path);
    // A missing or unreadable file reads as an empty array, the same as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writePicture(const QString &path, const QColor &colour)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // 40 by 50 pixels; JPEG is lossy, so pixels read back may differ slightly from `colour`.
    QImage image(40, 50, QImage::Format_RGB32);
    image.fill(colour);
    QVERIFY(image.save(path, "JPG"));
}

QStringList filesIn(const QString &folder)
{
    // Bare names, not paths; a missing folder gives an empty list.
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

namespace {

// Through SQLite itself: another program's file, never one the program
// opened; with `earlierFold`, its textfold() takes every text as it is.
// `texts` are bound, in order, to the statements' placeholders.
void runOnFile(const QString &path, const QStringList &statements, bool earlierFold, const QStringList &texts = {})
{
    // SQLite creates the file but not its folder.
    QDir().mkpath(QFileInfo(path).absolutePath());
    sqlite3 *db = nullptr;
    QVERIFY(sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
            == SQLITE_OK);
    // Returns its one argument's text unchanged; SQLITE_TRANSIENT makes SQLite copy it before the
    // argument goes away.
    const auto asItIs = [](sqlite3_context *context, int, sqlite3_value **args) {
        sqlite3_result_text(context, reinterpret_cast<const char *>(sqlite3_value_text(args[0])), -1, SQLITE_TRANSIENT);
    };
    // Registered on this connection before any statement runs, so indexes that call textfold() can
    // be built; SQLite accepts only deterministic functions in index expressions.
    if (earlierFold)
        QVERIFY(sqlite3_create_function_v2(db, "textfold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, asItIs, nullptr,
                                           nullptr, nullptr)
                == SQLITE_OK);
    // One running count across all statements: placeholders are numbered per statement but fed
    // from one sequence, e.g. statements with 2 and 1 placeholders take texts 0 and 1, then 2.
    qsizetype bound = 0;
    for (const QString &sql : statements) {
        const QByteArray text = sql.toUtf8();
        const char *next = text.constData();
        int rc = SQLITE_OK;
        // One string may hold several statements; prepare_v2 moves `next` past the one compiled,
        // and the loop stops at the end of the text or at the first error.
        while (rc == SQLITE_OK && *next) {
            sqlite3_stmt *statement = nullptr;
            rc = sqlite3_prepare_v2(db, next, -1, &statement, &next);
            // A null statement with SQLITE_OK means only blanks or a comment were left.
            if (rc != SQLITE_OK || !statement)
                break;
            for (int i = 1; i <= sqlite3_bind_parameter_count(statement); ++i) {
                // A placeholder beyond the given texts binds an empty string, and the count check
                // at the end then fails the test.
                const QByteArray value = texts.value(bound++).toUtf8();
                sqlite3_bind_text(statement, i, value.constData(), int(value.size()), SQLITE_TRANSIENT);
            }
            while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            }
            // DONE counts as success, so the loop goes on to the next statement in the text.
            rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
            sqlite3_finalize(statement);
        }
        // The message is read before the connection is closed, since closing takes it away.
        const QString said = QString::fromUtf8(sqlite3_errmsg(db));
        if (rc != SQLITE_OK)
            sqlite3_close(db);
        QVERIFY2(rc == SQLITE_OK, qPrintable(said));
    }
    // Every text must be used exactly once; extra texts fail the test as well.
    QCOMPARE(bound, texts.size());
    sqlite3_close(db);
}

} // namespace

void writeSqlite(const QString &path, const QStringList &statements)
{
    runOnFile(path, statements, false);
}

void writeUnderEarlierFold(const QString &path, const QStringList &statements, const QStringList &texts)
{
    runOnFile(path, statements, true, texts);
}

void writeSqliteLeftMidWrite(const QString &path, const QStringList &statements)
{
    // The database is first made and closed normally, so the child opens a complete file.
    writeSqlite(path, statements);
    const QByteArray file = QFile::encodeName(path);
    // A process of its own that dies mid-write; its locks go with it.
    const pid_t writer = ::fork();
    // The child uses only SQLite and leaves with _exit, so no Qt cleanup or test reporting runs in
    // it.
    if (writer == 0) {
        sqlite3 *db = nullptr;
        if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
            // A cache of one page spills the transaction into the file.
            sqlite3_exec(db, "pragma journal_mode = delete; pragma cache_size = 1; begin;"
                             " create table half_written (b blob);", nullptr, nullptr, nullptr);
            // 200 rows of 4000 random bytes, about 800000 bytes, far more than one page, so
            // changed pages reach the file while their originals sit in the journal; no commit is
            // ever sent.
            for (int i = 0; i < 200; ++i)
                sqlite3_exec(db, "insert into half_written values (randomblob(4000))", nullptr, nullptr, nullptr);
        }
        ::_exit(0);
    }
    QVERIFY(writer > 0);
    int status = 0;
    // Waits for the child so the journal is final before it is checked; the exit status is not
    // looked at.
    QCOMPARE(::waitpid(writer, &status, 0), writer);
    QVERIFY2(QFileInfo(path + QStringLiteral("-journal")).size() > 0, "no journal was left");
}

void cutShort(const QString &path, qint64 bytes)
{
    QFile f(path);
    // The file must be longer than the cut, e.g. 1000 bytes cut by 10 leaves 990; a missing file
    // fails here.
    QVERIFY(f.size() > bytes);
    QVERIFY(f.resize(f.size() - bytes));
}

QMap<QString, QByteArray> tree(const QString &folder)
{
    QMap<QString, QByteArray> files;
    // Hidden files are included so journals and dot files show; folders are not entries.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Keys relative to `folder`, such as "sub/a.db", so trees of two folders compare directly.
        files.insert(QDir(folder).relativeFilePath(path), contentOf(path));
    }
    return files;
}

QString source(const QString &relative)
{
    return QDir(qEnvironmentVariable("CLHY_SOURCE_DIR")).filePath(relative);
}

} // namespace FixtureFiles
