// A QApplication that times every event its loop hands out, so that a long
// hold of a window probe's thread can be told by what the window was doing.

#pragma once

#include <QApplication>
#include <QString>

class TimedApplication final : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override;

    // Forgets the longest event so far.
    void reset() { m_longest = 0; }
    // The longest event since reset(), in milliseconds.
    double longest() const { return m_longest; }
    // What it was: "Timer to QTimer in TimeSlices in RepHYSal", say, the
    // receiver's class and those of two of its parents.
    QString longestEvent() const;

private:
    int m_depth = 0; // events handled inside another count as part of it
    double m_longest = 0;
    int m_type = 0;
    const char *m_classes[3] = {};
};
