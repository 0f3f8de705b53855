#include "busyindicator.h"

#include <QApplication>
#include <QProgressDialog>
#include <QTimer>

namespace {
constexpr int showAfterMs = 400;
}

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
    delete m_dialog;
    if (!m_ownerCursor)
        QApplication::restoreOverrideCursor();
    else if (m_owner)
        m_owner->unsetCursor();
}

std::function<void(qint64)> BusyIndicator::progress()
{
    return [this](qint64 rowsRead) { tick(rowsRead); };
}

std::function<void()> BusyIndicator::working()
{
    return [this] { tick(-1); };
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

void BusyIndicator::showBox(Qt::WindowModality modality)
{
    // No cancel button: a run is done in one go.
    m_dialog = new QProgressDialog(QString(), QString(), 0, 0, m_owner);
    m_dialog->setWindowTitle(QStringLiteral("请稍候"));
    m_dialog->setWindowModality(modality);
    m_dialog->setMinimumDuration(0);
    m_dialog->setLabelText(m_text.contains(QLatin1String("%1")) ? m_text.arg(0) : m_text);
    m_dialog->show();
}

void BusyIndicator::tick(qint64 rowsRead)
{
    if (!m_dialog) {
        if (m_clock.elapsed() < showAfterMs)
            return;
        showBox(Qt::WindowModal);
    }
    m_dialog->setLabelText(rowsRead >= 0 && m_text.contains(QLatin1String("%1")) ? m_text.arg(rowsRead) : m_text);
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
