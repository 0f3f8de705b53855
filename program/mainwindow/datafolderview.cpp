/*
 * Turns a plain text box into a read-only, frameless caption of the data folder path in native
 * separators, with no scroll bars and no document margin.
 */
#include "datafolderview.h"

#include "shared/data/files/folders.h"

#include <QDir>
#include <QPlainTextEdit>

namespace DataFolderView {

void show(QPlainTextEdit *box)
{
    box->setReadOnly(true);
    box->setFrameShape(QFrame::NoFrame);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Breaks at word boundaries where it can and anywhere otherwise, so a path without spaces
    // still wraps instead of running past the box.
    box->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // On the window's own background, as a caption.
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    box->setPalette(palette);
    box->document()->setDocumentMargin(0);
    box->setPlainText(QDir::toNativeSeparators(DataFolder::path()));
}

} // namespace DataFolderView
