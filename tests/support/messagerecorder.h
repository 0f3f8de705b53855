#pragma once

#include "shared/ui/messages.h"

#include <QList>

// Stands in for the message boxes: keeps every box shown and answers
// questions from a script (Yes / OK when the script is empty).
class MessageRecorder : public Messages::Service
{
public:
    Messages::Answer show(QWidget *parent, const Messages::Box &box) override;

    void answerNext(Messages::Answer answer) { m_script.append(answer); }

    const QList<Messages::Box> &shown() const { return m_shown; }
    QStringList texts() const;
    Messages::Box last() const { return m_shown.isEmpty() ? Messages::Box{} : m_shown.last(); }
    void clear() { m_shown.clear(); }

private:
    QList<Messages::Box> m_shown;
    QList<Messages::Answer> m_script;
};
