#include "busyindicator.h"

#include <QApplication>
#include <QProgressDialog>
#include <QTimer>

BusyIndicator::BusyIndicator(QWidget *owner, const QString &text)
    : m_owner(owner)
    , m_text(text)
{
    m_clock.start();
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyIndicator::~BusyIndicator()
{
    delete m_showTimer;
    // Later: the box may be going through its own button's click.
    if (m_dialog) {
        m_dialog->hide();
        m_dialog->deleteLater();
    }
    if (!m_ownerCursor)
        QApplication::restoreOverrideCursor();
    else if (m_owner)
        m_owner->unsetCursor();
}

void BusyIndicator::showWhenDue()
{
    if (!m_dialog && m_clock.elapsed() >= showAfterMs)
        showBox(Qt::WindowModal);
}

void BusyIndicator::waitInBackground()
{
    if (m_ownerCursor || m_showTimer)
        return;
    QApplication::restoreOverrideCursor();
    m_ownerCursor = true;
    if (m_owner)
        m_owner->setCursor(Qt::WaitCursor);
    m_showTimer = new QTimer;
    m_showTimer->setSingleShot(true);
    QObject::connect(m_showTimer, &QTimer::timeout, m_showTimer, [this] {
        if (m_owner)
            showBox(Qt::NonModal);
    });
    m_showTimer->start(int(qMax<qint64>(0, showAfterMs - m_clock.elapsed())));
}

void BusyIndicator::offerStop(std::function<void()> stop)
{
    m_stop = std::move(stop);
}

void BusyIndicator::showModal()
{
    if (!m_dialog)
        showBox(Qt::ApplicationModal);
}

void BusyIndicator::reached(qint64 done, qint64 total)
{
    m_done = done;
    m_total = total;
    if (!m_dialog)
        return;
    m_dialog->setLabelText(m_text.contains(QLatin1String("%1")) ? counted(done) : m_text);
    if (total > 0) {
        // Shown in thousandths: the bar takes an int.
        m_dialog->setMaximum(1000);
        m_dialog->setValue(int(1000 * qMin(done, total) / total));
    }
}

QString BusyIndicator::counted(qint64 done) const
{
    // Until the first rows are in (a server sends them all at its end), the
    // box says what is done without a count: "正在读取数据…".
    const qsizetype clause = m_text.indexOf(QStringLiteral("，"));
    if (done > 0 || clause < 0)
        return m_text.arg(done);
    return m_text.left(clause) + QStringLiteral("…");
}

void BusyIndicator::showBox(Qt::WindowModality modality)
{
    // A run done in one go has no button; one on another thread may offer
    // to stop.
    m_dialog = new QProgressDialog(QString(), m_stop ? QStringLiteral("停止") : QString(), 0, 0, m_owner);
    m_dialog->setObjectName(QStringLiteral("busyBox"));
    m_dialog->setWindowTitle(QStringLiteral("请稍候"));
    m_dialog->setWindowModality(modality);
    m_dialog->setMinimumDuration(0);
    m_dialog->setAutoReset(false);
    m_dialog->setAutoClose(false);
    if (m_stop)
        QObject::connect(m_dialog, &QProgressDialog::canceled, m_dialog, [stop = m_stop] { stop(); });
    m_dialog->show();
    reached(m_done, m_total);
}
