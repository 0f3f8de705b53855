#pragma once

class QPlainTextEdit;

// The data folder named in a window (关于, 数据恢复), where an owner looks for
// the shop's files and its backups: a read-only box without a frame that
// wraps the path anywhere, so that a long one is shown whole and copied as
// it is.
namespace DataFolderView {

void show(QPlainTextEdit *box);

} // namespace DataFolderView
