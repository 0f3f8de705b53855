#pragma once

#include "shared/data/aside/snapshotmodel.h"

#include <QList>

#include <functional>

class QWidget;
class WindowWork;
struct ListQuery;

// Reads `query` into `model` from the database in use. When it cannot be
// read, says why in a critical box over `window` ("读取数据失败：…") and the
// list is empty; false then.
bool readListOrSay(SnapshotModel *model, const ListQuery &query, QWidget *window);

// Reads `query` whole from the database in use away from the window's
// thread, as `work` does the window's work (SnapshotModel::readWhole()).
// `done` runs on the window's thread with what was read (the database it
// was read from, and the reason it could not be opened, for the message);
// at once when the database cannot be opened; nothing runs when the read is
// stopped. False, reading nothing, while `work` runs.
using ListRead = std::function<void(const Db::Connection &db, SnapshotModel::Read read, const QString &openError)>;
bool readListAside(WindowWork *work, const ListQuery &query, const ListRead &done);

// The same into `model`: the list is emptied at once, and shows `query`
// once read; one that cannot be read is said as readListOrSay() says.
// `shown`, when given, runs then (false: it could not be read); stopped,
// the list stays empty.
bool readListOrSayAside(WindowWork *work, SnapshotModel *model, const ListQuery &query, QWidget *window,
                        const std::function<void(bool read)> &shown = {});

// Says, in a critical box over `window`, that the rows of a list shown there
// could not be read (the database stopped answering while the operator
// scrolled), once a list, rather than leave its rows empty without a word.
void sayListReadFailures(SnapshotModel *model, QWidget *window);
