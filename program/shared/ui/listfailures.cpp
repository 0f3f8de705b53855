/*
 * Reads lists and other window data from the database in use, either on the window's thread or
 * inside a WindowWork, and reports any failure in a critical box titled as the window.
 * readListAside opens a read-only session within the work and returns the Read to the window's
 * thread. readListOrSayAside then puts that Read into a model and shows any failure. The
 * AsideReads helpers back the readOrSayAside template.
 */
#include "listfailures.h"

#include "messages.h"
#include "windowwork.h"

#include "shared/data/sessions/database.h"
#include "shared/data/sessions/dbtrouble.h"
#include "shared/data/saves/result.h"
#include "shared/data/aside/snapshotmodel.h"

#include <QPointer>
#include <QSqlError>
#include <QWidget>

bool readListOrSay(SnapshotModel *model, const ListQuery &query, QWidget *window)
{
    QString openError;
    // The connection is not checked here: an invalid one still goes on to setQuery, and openError
    // lets the message say why the database would not open.
    Db::Connection db = Db::inUse(&openError);
    if (model->setQuery(db, query))
        return true;
    Messages::critical(window, Db::readFailureToShow(db, model->lastError(), openError), window->windowTitle());
    return false;
}

namespace AsideReads {

Db::Connection open(AsideWork::Control &control, const QString &openError, QString *error)
{
    // Starts as the window's reason, so readFailure gets that reason unless control.open writes
    // another into it.
    QString why = openError;
    const Db::Connection aside = control.open(Db::Access::ReadOnly, &why);
    if (!aside.isValid())
        *error = Db::readFailure(aside, {}, why);
    return aside;
}

void sayFailed(QWidget *window, const QString &error)
{
    if (window)
        Messages::critical(window, error.isEmpty() ? Reason::readFailed() : error, window->windowTitle());
}

} // namespace AsideReads

bool readListAside(WindowWork *work, const ListQuery &query, const ListRead &done, ListReading reading)
{
    if (work->isRunning())
        return false;
    QString openError;
    const Db::Connection db = Db::inUse(&openError);
    if (!db.isValid()) {
        // Nothing to read: said at once, as a read on the window's thread says it.
        SnapshotModel::Read none;
        none.error = openError;
        // Here done runs synchronously, before this call returns true.
        done(db, std::move(none), openError);
        return true;
    }
    return work->start<SnapshotModel::Read>(
        db,
        [query, openError, reading, server = db.engine() == Dialect::Engine::Postgres](AsideWork::Control &control) {
            SnapshotModel::Read read;
            read.error = openError;
            QSqlError said;
            const Db::Connection aside = control.open(Db::Access::ReadOnly, &read.error, &said);
            if (!aside.isValid()) {
                // A server that takes no session: said as a lost connection,
                // as the list's own would be.
                if (said.isValid()) {
                    read.error = DbTrouble::said(said);
                    // Only a Postgres server is flagged as lost; a file database keeps lost false
                    // even when the driver reported an error.
                    read.lost = server;
                }
                return read;
            }
            return reading == ListReading::FirstPage ? SnapshotModel::readFirst(aside, query)
                                                     : SnapshotModel::readWhole(aside, query);
        },
        [done, openError](SnapshotModel::Read read) {
            // Its rows are read by the window from the database in use.
            QString stillClosed;
            // The aside session is not handed back: the window's connection is fetched again, and
            // its reason is used only when openError was empty.
            done(Db::inUse(&stillClosed), std::move(read), openError.isEmpty() ? stillClosed : openError);
        });
}

bool readListOrSayAside(WindowWork *work, SnapshotModel *model, const ListQuery &query, QWidget *window,
                        const std::function<void(bool read)> &shown)
{
    if (work->isRunning())
        return false;
    // Never the rows of another list while this one is read, nor after a stop.
    model->clear();
    // If the model or the window is destroyed before the work ends, the callback does nothing and
    // shown is not called.
    QPointer<SnapshotModel> target(model);
    QPointer<QWidget> over(window);
    return readListAside(work, query, [target, over, query, shown](const Db::Connection &db, SnapshotModel::Read read,
                                                                     const QString &openError) {
        if (!target || !over)
            return;
        const bool ok = target->setRead(db, query, std::move(read));
        if (!ok)
            Messages::critical(over, Db::readFailureToShow(db, target->lastError(), openError), over->windowTitle());
        if (shown)
            shown(ok);
    });
}

// Each call adds one more connection, so calling this twice for one model shows two boxes per
// failure.
void sayListReadFailures(SnapshotModel *model, QWidget *window)
{
    // The window as context: its going away ends the connection.
    QObject::connect(model, &SnapshotModel::readFailed, window, [window](const QString &reason) {
        Messages::critical(window, reason, window->windowTitle());
    });
}
