#include "listfailures.h"

#include "messages.h"

#include "shared/data/sessions/database.h"
#include "shared/data/sessions/dbtrouble.h"
#include "shared/data/aside/snapshotmodel.h"

#include <QWidget>

bool readListOrSay(SnapshotModel *model, const ListQuery &query, QWidget *window)
{
    QString openError;
    Db::Connection db = Db::inUse(&openError);
    if (model->setQuery(db, query))
        return true;
    Messages::critical(window, Db::readFailureToShow(db, model->lastError(), openError), window->windowTitle());
    return false;
}

void sayListReadFailures(SnapshotModel *model, QWidget *window)
{
    // The window as context: its going away ends the connection.
    QObject::connect(model, &SnapshotModel::readFailed, window, [window](const QString &reason) {
        Messages::critical(window, reason, window->windowTitle());
    });
}
