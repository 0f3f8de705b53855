/*
 * Times each outermost event the loop delivers and keeps the longest one's time, event type and
 * the class names of its receiver and the receiver's first two parents; nested notify() calls only
 * pass through, so their time counts toward the event that contains them.
 */
#include "timedapplication.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QMetaEnum>
#include <QStringList>

#include <algorithm>
#include <iterator>

bool TimedApplication::notify(QObject *receiver, QEvent *event)
{
    // Inside another event: delivered untimed, with only the depth kept.
    if (m_depth > 0) {
        ++m_depth;
        const bool done = QApplication::notify(receiver, event);
        --m_depth;
        return done;
    }
    // Named before it runs: the receiver may go meanwhile.
    const char *classes[3] = {};
    QObject *o = receiver;
    // Missing parents leave nullptr, which longestEvent() skips.
    for (const char *&name : classes) {
        name = o ? o->metaObject()->className() : nullptr;
        o = o ? o->parent() : nullptr;
    }
    const int type = event->type();
    QElapsedTimer clock;
    clock.start();
    ++m_depth;
    const bool done = QApplication::notify(receiver, event);
    --m_depth;
    const double took = clock.nsecsElapsed() / 1e6;
    if (took > m_longest) {
        m_longest = took;
        m_type = type;
        std::copy(std::begin(classes), std::end(classes), std::begin(m_classes));
    }
    return done;
}

QString TimedApplication::longestEvent() const
{
    // Null for a type the enum doesn't name, such as a user type, which is then shown by its
    // number.
    const char *type = QMetaEnum::fromType<QEvent::Type>().valueToKey(m_type);
    QStringList chain;
    for (const char *name : m_classes) {
        if (name)
            chain << QLatin1String(name);
    }
    return QStringLiteral("%1 to %2")
        .arg(type ? QLatin1String(type) : QLatin1String(QByteArray::number(m_type)), chain.join(QStringLiteral(" in ")));
}
