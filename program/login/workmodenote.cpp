#include "workmodenote.h"

#include "workmode.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace WorkModeNote {

void follow(QLineEdit *share, QPlainTextEdit *instructions)
{
    const QString fixed = instructions->toPlainText();
    QObject::connect(share, &QLineEdit::textChanged, instructions, [instructions, fixed](const QString &typed) {
        const QString note = WorkMode::serverNote(typed);
        if (instructions->toPlainText() == fixed + note)
            return;
        instructions->setPlainText(fixed + note);
        // The instructions are taller than their box: the line is shown.
        if (!note.isEmpty())
            instructions->moveCursor(QTextCursor::End);
    });
}

} // namespace WorkModeNote
