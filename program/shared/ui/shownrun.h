#pragma once

#include "windowwork.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// What a report, analysis or printout shows of its runs (WindowWork): only
// the outcome of a run for what its boxes ask now (the range, the options).
// A run that starts for another ask than what shows empties what shows (the
// list, its totals, the chart), so that neither its wait nor its stop nor
// its failure leaves rows of another range; an outcome shows only while the
// boxes still ask what they asked when its run started; a box changed away
// from what shows empties it, and stops a run started for what the boxes
// asked before.
class ShownRun final : public QObject
{
    Q_OBJECT
public:
    // What the boxes ask now, as a text that differs when they do.
    using Asked = std::function<QString()>;

    // `empty` empties what the window shows of a run (and what is still on
    // its way into it).
    ShownRun(WindowWork *work, Asked asked, std::function<void()> empty);

    // The boxes whose change asks for another run: date boxes, option
    // buttons, text and combo boxes.
    void watch(const QList<QWidget *> &boxes);
    // What such boxes ask: each one's date, check, text or choice.
    static QString askedBy(const QList<QWidget *> &boxes);

    // Empties what shows of another ask and starts `work`
    // (WindowWork::start()), unless a work runs: false then. `show` runs with what it gave unless the boxes
    // ask something else by then.
    template<typename T>
    bool start(const Db::Connection &db, std::function<T(AsideWork::Control &)> work, std::function<void(T)> show)
    {
        if (m_work->isRunning())
            return false;
        const QString asked = began();
        return m_work->start<T>(db, std::move(work), [this, asked, show = std::move(show)](T given) {
            if (shows(asked))
                show(std::move(given));
        });
    }

    // Empties what shows, as a change of the boxes does.
    void empty();

private:
    QString began();
    bool shows(const QString &asked);
    void boxChanged();

    WindowWork *m_work;
    Asked m_asked;
    std::function<void()> m_empty;
    std::optional<QString> m_running; // what the run under way was started for
    std::optional<QString> m_shown;   // what the outcome shown was asked for
};
