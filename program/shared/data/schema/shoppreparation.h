#pragma once

#include "shared/data/sessions/connection.h"
#include "shared/data/schema/schema.h"

#include <QString>
#include <functional>

// The first opening of a shop by a version with new indexes (or a new fold
// rule) builds them over every row: minutes in a large shop. A program with
// windows installs a runner that does such work off the window thread and
// shows meanwhile what it does and how far it is. A second program opening
// the shop meanwhile waits for the first, and says so, rather than racing
// it: on a server the builders' turn tells (Schema::awaitBuilders), for a
// file a lock file beside it that the first holds while it builds. Without
// a runner the work runs on the calling thread.
namespace ShopPreparation {

class Runner
{
public:
    virtual ~Runner() = default;
    // Runs `work` on another thread and returns once it has ended, showing
    // meanwhile that the database at `where` is being prepared, and each step
    // `work` reports (from its thread) through the function it is given.
    virtual void run(const QString &where, const std::function<void(const Schema::Progress &)> &work) = 0;
};

// Installs `runner` for the calling thread's openings (null: none); the
// caller keeps it.
void install(Runner *runner);
// The runner installed; null when none is.
Runner *installedRunner();

// Schema::ensure() of `db`: when it builds indexes over rows the database
// holds, the build runs through the runner on a session of its own, the
// file's lock file held meanwhile; what is left (nothing, as a rule) then
// here.
bool ensure(const Db::Connection &db, const QList<TableDef> &tables, QString *error = nullptr);

// Before the file at `path` is first read: returns once no other program
// prepares it, waiting through the runner (which says so) while one does.
void awaitOthers(const QString &path);

// The lock file a program holds while it prepares the file at `path`.
QString lockFileOf(const QString &path);

} // namespace ShopPreparation
