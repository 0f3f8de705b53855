#pragma once

#include <QList>

class QWidget;
class SnapshotModel;
struct ListQuery;

// Reads `query` into `model` from the database in use. When it cannot be
// read, says why in a critical box over `window` ("读取数据失败：…") and the
// list is empty; false then.
bool readListOrSay(SnapshotModel *model, const ListQuery &query, QWidget *window);

// Says, in a critical box over `window`, that the rows of a list shown there
// could not be read (the database stopped answering while the operator
// scrolled), once a list, rather than leave its rows empty without a word.
void sayListReadFailures(SnapshotModel *model, QWidget *window);
