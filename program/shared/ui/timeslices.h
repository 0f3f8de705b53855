#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

// Work on the window's thread that grows with what it hands over (rows into
// a list, lines into a text box), done a few milliseconds at a time with the
// window's event loop running between, so that the window paints and answers
// however much there is and however busy the machine is. The work goes in
// steps of so many units (rows, lines): each step is sized by the time the
// steps before took, so that a slice keeps to its time whatever a unit costs
// on this machine now. The first slice is done at once: a small amount is in
// before the call returns.
class TimeSlices final : public QObject
{
    Q_OBJECT
public:
    // The window's thread a slice takes at most, in nanoseconds.
    static constexpr qint64 sliceNs = 3'000'000;
    // Does at most `units` units (at least one while any is left) and says
    // how many it did: 0 when nothing is left.
    using Step = std::function<qsizetype(qsizetype units)>;

    explicit TimeSlices(QObject *parent);

    // Does `step` until nothing is left; a work under way is let go.
    void start(Step step);
    void stop();
    bool isRunning() const { return bool(m_step); }

signals:
    // Everything was handed over.
    void finished();

private:
    void slice();

    Step m_step;
    quint64 m_work = 0; // counts the works started and stopped
    // What the last step took a unit: the next is sized by it.
    double m_nsPerUnit = 0;
    qsizetype m_lastUnits = 0;
    QTimer m_next;
};
