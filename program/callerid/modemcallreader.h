#pragma once

#include "modemreport.h"

#include <QList>
#include <QString>
#include <QStringList>

// Reads what a caller-ID modem says, a line at a time, into the calls it
// tells of. A call begins with a ring (RING, RING A, a bare 2 from a modem
// that answers in numbers) or with the first field of a caller-ID block, and
// ends when its rings stop (the line object times the silence), with NO
// CARRIER, or when the next caller's block begins. A block is one caller up
// to the ring that follows it, whatever comes between its fields: blank
// lines, a modem's answers to commands (OK, 0, ERROR, 4, an echoed command),
// line noise (a line "UPTIME=99" is a field's name behind other letters, no
// field). Only a date, time or number named again by its own key begins the
// next caller. While a call is held the modem must be sent nothing: it
// stops decoding a caller's block when a character comes in.
//
// Knows nothing of ports or timers: the line object hands it each line and
// tells it when the rings' silence ran out, then acts on what it reports.
class ModemCallReader
{
public:
    enum class Call { None, Offered, Dialled, Connected };

    struct Event
    {
        enum class Kind {
            Offered,   // a caller rings (or his block came before the ring)
            CallGoesOn, // a ring or a field of the offered call: its silence begins again
            CallerId,  // the caller's number, or words why none came; empty when his block named none
            BlockHeard, // a caller-ID block ended: the modem decodes callers
            Gone,      // the call is over
            Connected, // the call was answered (elsewhere, or the one this line placed)
            Answer,    // a result code, for the command that awaits it
        };
        Kind kind;
        QString callerId;            // of CallerId
        bool blockless = false;      // of Gone: a call that rang without a caller-ID block
        ModemReport::Line answer;    // of Answer
    };

    QList<Event> read(const QString &text);
    // The rings stopped: the caller is gone.
    QList<Event> silence();
    // The call ends whatever the modem says next (the caller hung up a call
    // this line placed).
    QList<Event> hangUp();

    // A call this line placed is held; its dial's answer is awaited (a NO
    // CARRIER until then is that answer).
    void dial();
    void dialAnswered() { m_dialAwaited = false; }
    // The call is forgotten at once, its block with it.
    void drop();
    Call call() const { return m_call; }
    // Nothing rings and no block comes: a command may go out.
    bool quiet() const { return m_call == Call::None; }

    // A set-up began: until the modem answers in words its answers may be
    // numbers (a reset may bring back a stored ATV0).
    void expectNumbers() { m_mayAnswerInNumbers = true; }
    // How bare numbers are read: as result codes while a set-up may get
    // them, and for good on a line whose modem answered in numbers (after
    // its power blinks it answers so again, and rings "2").
    ModemReport::Results results() const;
    // A new device: nothing of the one before holds.
    void clear();

private:
    void readField(const ModemReport::Line &line, QList<Event> &events);
    void offer(QList<Event> &events);
    void finishBlock(QList<Event> &events);
    void gone(QList<Event> &events);

    Call m_call = Call::None;
    bool m_dialled = false;        // the call held is one this line placed
    bool m_dialAwaited = false;
    bool m_inBlock = false;
    QStringList m_blockFields;     // the fields of the block named by their own keys
    bool m_callerIdGiven = false;  // the call's caller ID was reported
    bool m_heardBlock = false;     // the call brought a caller-ID block
    bool m_mayAnswerInNumbers = true;
    bool m_answeredInNumbers = false;
};
