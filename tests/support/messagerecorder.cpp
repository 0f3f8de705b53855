/*
 * Records each message box shown and answers from the queued script, falling back to defaults.
 */
#include "messagerecorder.h"

#include <QStringList>

Messages::Answer MessageRecorder::show(QWidget *, const Messages::Box &box)
{
    m_shown.append(box);
    if (!m_script.isEmpty())
        return m_script.takeFirst();
    // Empty script: Yes/No questions get Yes; OK and OK/Cancel boxes get Ok.
    switch (box.buttons) {
    case Messages::Buttons::YesNo: return Messages::Answer::Yes;
    case Messages::Buttons::Ok:
    case Messages::Buttons::OkCancel: break;
    }
    return Messages::Answer::Ok;
}

QStringList MessageRecorder::texts() const
{
    QStringList out;
    for (const Messages::Box &b : m_shown)
        out << b.text;
    return out;
}
