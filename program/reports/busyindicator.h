#pragma once

#include "analysisoutcome.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

class QProgressDialog;
class QWidget;

// Shows that a long run is at work: the wait cursor at once and, after a
// moment, a box that counts the rows read. While it counts, the windows go on
// painting; the operator's input waits until the run ends.
class BusyIndicator
{
public:
    explicit BusyIndicator(QWidget *owner);
    ~BusyIndicator();
    BusyIndicator(const BusyIndicator &) = delete;
    BusyIndicator &operator=(const BusyIndicator &) = delete;

    // What the logic calls with the rows read so far.
    Analysis::Progress progress();

private:
    void tick(qint64 rowsRead);

    QPointer<QWidget> m_owner;
    QElapsedTimer m_clock;
    QProgressDialog *m_dialog = nullptr;
};
