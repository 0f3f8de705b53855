#pragma once

#include "shared/data/aside/asidework.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class BusyIndicator;
class QTimer;

// The work of a window that grows with the shop, done away from the window's
// thread (AsideWork): the window goes on painting and answering; its wait
// cursor shows at once and, after a moment, a box saying what is done and how
// far it got, with a button "停止". Stopped there, or the window closed (this
// object goes with it), the work ends with its statement and shows nothing.
// A second start while one works starts nothing.
//
//     m_work->start<Rows>(Db::inUse(), [=](AsideWork::Control &c) { ... }, [this](Rows rows) { show(rows); });
class WindowWork final : public QObject
{
    Q_OBJECT
public:
    // `text` is what the box says; a "%1" in it takes how far the work got.
    explicit WindowWork(QWidget *window, const QString &text = QStringLiteral("正在读取数据，已读 %1 行…"));
    ~WindowWork() override;

    void setText(const QString &text) { m_text = text; }
    // How a stop ends the works started from now on (AsideWork::Stopping):
    // asked, the work goes on to where it can end and `done` runs as always.
    void setStopping(AsideWork::Stopping stopping) { m_stopping = stopping; }
    bool isRunning() const { return m_running; }

    // Starts `work` on the database of `db`, unless a work runs: false then.
    // `done` runs on the window's thread with what it gave, unless stopped.
    template<typename T>
    bool start(const Db::Connection &db, std::function<T(AsideWork::Control &)> work, std::function<void(T)> done)
    {
        if (m_running)
            return false;
        began();
        m_work = AsideWork::start<T>(
            db, std::move(work), this,
            [this, done = std::move(done)](T given) {
                ended();
                done(std::move(given));
            },
            m_stopping);
        return true;
    }

    // Stops the work under way: its statement ends, nothing is shown (or,
    // when a stop asks, the work is asked to end and its outcome shows).
    void stop();
    // The last work started, whether it runs still or not (for a test that
    // waits for its thread to be done with it).
    std::shared_ptr<AsideWork> last() const { return m_work; }

    // Installs, for the calling (window) thread, how it waits for a work it
    // cannot go on without (AsideWork::run(): a backup at the program's end,
    // the backups 数据恢复 lists, the shop copied onto a server): the windows
    // paint and timers run, the operator's input waits; the wait cursor
    // shows at once and, after the same moment, a box saying what is done
    // and how far it got, with its button "停止".
    static void installWaiter();

signals:
    // The work was stopped.
    void stopped();

private:
    void began();
    void ended();

    QPointer<QWidget> m_window;
    QString m_text;
    bool m_running = false;
    AsideWork::Stopping m_stopping = AsideWork::Stopping::Interrupts;
    std::shared_ptr<AsideWork> m_work;
    std::unique_ptr<BusyIndicator> m_busy;
    QTimer *m_tick = nullptr;
};
