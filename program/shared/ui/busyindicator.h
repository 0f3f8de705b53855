#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <functional>

class QProgressDialog;
class QTimer;
class QWidget;

// Shows that a long run is at work: the wait cursor at once and, after a
// moment, a box that says what is being done (and how far it got, for a run
// that says so). While it shows, the windows go on painting; the operator's
// input waits until the run ends.
class BusyIndicator
{
public:
    // How long a run goes before its box shows.
    static constexpr int showAfterMs = 400;

    // `text` is what the box says; a "%1" in it takes the rows read so far.
    explicit BusyIndicator(QWidget *owner,
                           const QString &text = QStringLiteral("正在读取数据，已读 %1 行…"));
    ~BusyIndicator();
    BusyIndicator(const BusyIndicator &) = delete;
    BusyIndicator &operator=(const BusyIndicator &) = delete;

    // For a wait on this thread in an event loop of its own (a server's
    // answer): the box, holding the other windows' input, once the moment
    // has passed since the indicator began.
    void showWhenDue();

    // For a run on another thread while this thread's own event loop goes
    // on: the box comes by itself after the same moment and blocks no
    // window, and only the owner shows the wait cursor, so that it can still
    // be used and closed. The owner may go first.
    void waitInBackground();
    // For such a run that can be stopped: the box's button "停止" (and
    // closing the box) calls `stop`.
    void offerStop(std::function<void()> stop);
    // For a run on another thread that this thread waits for in an event
    // loop of its own: the box now, the only window that takes the
    // operator's input until it goes.
    void showModal();
    // How far such a run got: `done` of `total` (0: not known), shown once
    // the box is there; before the first is done the box says the text
    // before its first "，" ("正在读取数据…").
    void reached(qint64 done, qint64 total);

private:
    QString counted(qint64 done) const;
    void showBox(Qt::WindowModality modality);

    QPointer<QWidget> m_owner;
    QString m_text;
    QElapsedTimer m_clock;
    // A child of the owner: it goes with the owner.
    QPointer<QProgressDialog> m_dialog;
    QTimer *m_showTimer = nullptr;
    bool m_ownerCursor = false;
    std::function<void()> m_stop;
    qint64 m_done = 0;
    qint64 m_total = 0;
};
