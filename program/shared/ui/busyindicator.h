#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <functional>

class QProgressDialog;
class QWidget;

// Shows that a long run is at work: the wait cursor at once and, after a
// moment, a box that says what is being done (and counts the rows read, for a
// run that counts them). While it shows, the windows go on painting; the
// operator's input waits until the run ends.
class BusyIndicator
{
public:
    // `text` is what the box says; a "%1" in it takes the rows read so far.
    explicit BusyIndicator(QWidget *owner,
                           const QString &text = QStringLiteral("正在读取数据，已读 %1 行…"));
    ~BusyIndicator();
    BusyIndicator(const BusyIndicator &) = delete;
    BusyIndicator &operator=(const BusyIndicator &) = delete;

    // What a run that counts calls with the rows read so far.
    std::function<void(qint64 rowsRead)> progress();
    // What a run that does not count calls now and then.
    std::function<void()> working();

private:
    void tick(qint64 rowsRead);

    QPointer<QWidget> m_owner;
    QString m_text;
    QElapsedTimer m_clock;
    QProgressDialog *m_dialog = nullptr;
};
