#include "modemcallreader.h"

namespace {

using Event = ModemCallReader::Event;
using K = ModemReport::Kind;

Event eventOf(Event::Kind kind)
{
    return Event{kind, {}, false, {}};
}

} // namespace

QList<Event> ModemCallReader::read(const QString &text)
{
    const ModemReport::Line line = ModemReport::read(text, results());
    QList<Event> events;
    switch (line.kind) {
    case K::Field:
        readField(line, events);
        break;
    case K::Ring:
        if (m_inBlock)
            finishBlock(events);
        if (m_call == Call::None)
            offer(events);
        else if (m_call == Call::Offered)
            events << eventOf(Event::Kind::CallGoesOn);
        break;
    case K::Connect:
        if (m_inBlock)
            finishBlock(events);
        if (m_call != Call::None) {
            m_call = Call::Connected;
            events << eventOf(Event::Kind::Connected);
        }
        break;
    case K::NoCarrier:
        if (m_inBlock)
            finishBlock(events);
        if (m_dialAwaited) {
            Event answer = eventOf(Event::Kind::Answer);
            answer.answer = line;
            events << answer;
        } else {
            gone(events);
        }
        break;
    case K::Ok:
    case K::Error:
    case K::Busy:
    case K::NoDialtone:
    case K::NoAnswer: {
        // An answer belongs to a command, never to a caller: it leaves his
        // block as it is.
        if (line.numeric)
            m_answeredInNumbers = true;
        else
            m_mayAnswerInNumbers = false;
        Event answer = eventOf(Event::Kind::Answer);
        answer.answer = line;
        events << answer;
        break;
    }
    case K::Blank:
    case K::Other:
        break;
    }
    return events;
}

void ModemCallReader::readField(const ModemReport::Line &line, QList<Event> &events)
{
    bool begins = false;
    if (!m_inBlock) {
        // Outside a block only a field that caller-ID blocks hold begins
        // one: another "KEY=value" there is line noise, no call.
        if (!ModemReport::beginsBlock(line))
            return;
        begins = true;
    } else if (line.behindNoise) {
        // Behind other letters a field's name is taken only for the number
        // a block has not named yet ("xqNMBR = ..."): "UPTIME=99" is noise,
        // and never the next caller's time.
        if (line.field != QLatin1String("NMBR") || m_callerIdGiven)
            return;
    } else if (ModemReport::startsNextBlock(line.field) && m_blockFields.contains(line.field)) {
        // A date, time or number the block holds already begins the next
        // caller's block: two blocks sent back to back, with no blank line
        // between them.
        finishBlock(events);
        begins = true;
    }
    if (begins) {
        // A caller-ID block after the one of the offered call is another
        // caller, who rang within the silence of the first.
        if (m_call == Call::Offered && m_callerIdGiven)
            gone(events);
        m_inBlock = true;
        m_blockFields.clear();
        if (m_call == Call::None)
            offer(events);
        m_heardBlock = true;
    }
    if (!line.behindNoise)
        m_blockFields << line.field;
    if (m_call == Call::Offered)
        events << eventOf(Event::Kind::CallGoesOn);
    if (line.field == QLatin1String("NMBR") && !m_callerIdGiven) {
        m_callerIdGiven = true;
        Event caller = eventOf(Event::Kind::CallerId);
        caller.callerId = ModemReport::callerId(line.value);
        events << caller;
    }
}

QList<Event> ModemCallReader::silence()
{
    QList<Event> events;
    gone(events);
    return events;
}

QList<Event> ModemCallReader::hangUp()
{
    return silence();
}

void ModemCallReader::dial()
{
    m_call = Call::Dialled;
    m_dialled = true;
    m_dialAwaited = true;
    m_callerIdGiven = false;
}

void ModemCallReader::drop()
{
    m_call = Call::None;
    m_inBlock = false;
}

ModemReport::Results ModemCallReader::results() const
{
    return m_mayAnswerInNumbers || m_answeredInNumbers ? ModemReport::Results::WordsOrNumbers
                                                       : ModemReport::Results::Words;
}

void ModemCallReader::clear()
{
    *this = ModemCallReader();
}

// A ring, or a caller-ID block before the first ring: a call is offered.
void ModemCallReader::offer(QList<Event> &events)
{
    m_call = Call::Offered;
    m_callerIdGiven = false;
    m_heardBlock = false;
    m_dialled = false;
    events << eventOf(Event::Kind::Offered);
}

// A block that named no number still reports the call's caller ID, empty.
void ModemCallReader::finishBlock(QList<Event> &events)
{
    m_inBlock = false;
    events << eventOf(Event::Kind::BlockHeard);
    if (m_callerIdGiven || m_call == Call::None)
        return;
    m_callerIdGiven = true;
    events << eventOf(Event::Kind::CallerId);
}

void ModemCallReader::gone(QList<Event> &events)
{
    if (m_call == Call::None)
        return;
    if (m_inBlock)
        finishBlock(events);
    Event gone = eventOf(Event::Kind::Gone);
    // A call that rang without a caller-ID block: the modem may have lost its mode.
    gone.blockless = !m_heardBlock && !m_dialled;
    m_call = Call::None;
    events << gone;
}
