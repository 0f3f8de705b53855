#pragma once

#include "windowwork.h"

#include "shared/data/aside/snapshotmodel.h"
#include "shared/data/sessions/database.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

struct ListQuery;

// What readOrSayAside() does on either thread.
namespace AsideReads {
// A read-only session of the work's own with the database it was started
// on, or none with why in `error` ("读取数据失败：…"; `openError`: why the
// window could not open the database in use, if so).
Db::Connection open(AsideWork::Control &control, const QString &openError, QString *error);
// Says `error` in a critical box over `window`, titled as the window is.
void sayFailed(QWidget *window, const QString &error);
} // namespace AsideReads

// Reads `query` into `model` from the database in use. When it cannot be
// read, says why in a critical box over `window` ("读取数据失败：…") and the
// list is empty; false then.
bool readListOrSay(SnapshotModel *model, const ListQuery &query, QWidget *window);

// How much of a list is read before it shows: every key (a search that
// reads every row it cannot find through an index), or its first page, the
// rest of its keys following once it shows (SnapshotModel::readFirst()).
enum class ListReading { Whole, FirstPage };

// Reads `query` from the database in use away from the window's thread, as
// `work` does the window's work (SnapshotModel::readWhole(), readFirst()).
// `done` runs on the window's thread with what was read (the database it
// was read from, and the reason it could not be opened, for the message);
// at once when the database cannot be opened; nothing runs when the read is
// stopped. False, reading nothing, while `work` runs.
using ListRead = std::function<void(const Db::Connection &db, SnapshotModel::Read read, const QString &openError)>;
bool readListAside(WindowWork *work, const ListQuery &query, const ListRead &done,
                   ListReading reading = ListReading::Whole);

// The same into `model`: the list is emptied at once, and shows `query`
// once read; one that cannot be read is said as readListOrSay() says.
// `shown`, when given, runs then (false: it could not be read); stopped,
// the list stays empty.
bool readListOrSayAside(WindowWork *work, SnapshotModel *model, const ListQuery &query, QWidget *window,
                        const std::function<void(bool read)> &shown = {});

// Reads what a window shows away from its thread, as `work` does the
// window's work: `read` runs on a read-only session of the work's own with
// the database in use and gives what it read, or nothing with why in
// `error` ("读取数据失败：…"). `done` runs on the window's thread with it;
// what could not be read is said in a critical box over `window` (never an
// empty list in its place), and `failed` runs then: at once when the
// database cannot be opened. Nothing runs when the read is stopped. False,
// reading nothing, while `work` runs.
template<typename T>
bool readOrSayAside(WindowWork *work, QWidget *window,
                    std::function<std::optional<T>(const Db::Connection &db, QString *error)> read,
                    std::function<void(T)> done, std::function<void()> failed = {})
{
    struct Got
    {
        std::optional<T> value;
        QString error;
    };
    if (work->isRunning())
        return false;
    QString openError;
    const Db::Connection db = Db::inUse(&openError);
    if (!db.isValid()) {
        // Nothing to read: said at once, as a read on the window's thread says it.
        AsideReads::sayFailed(window, Db::readFailure(db, {}, openError));
        if (failed)
            failed();
        return true;
    }
    return work->start<Got>(
        db,
        [read = std::move(read), openError](AsideWork::Control &control) {
            Got got;
            const Db::Connection aside = AsideReads::open(control, openError, &got.error);
            if (aside.isValid())
                got.value = read(aside, &got.error);
            return got;
        },
        [over = QPointer<QWidget>(window), done = std::move(done), failed = std::move(failed)](Got got) {
            if (got.value)
                return done(std::move(*got.value));
            AsideReads::sayFailed(over, got.error);
            if (failed)
                failed();
        });
}

// Says, in a critical box over `window`, that the rows of a list shown there
// could not be read (the database stopped answering while the operator
// scrolled), once a list, rather than leave its rows empty without a word.
void sayListReadFailures(SnapshotModel *model, QWidget *window);
