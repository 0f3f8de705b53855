#include "busyindicator.h"

#include <QApplication>
#include <QProgressDialog>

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
    delete m_dialog;
    QApplication::restoreOverrideCursor();
}

std::function<void(qint64)> BusyIndicator::progress()
{
    return [this](qint64 rowsRead) { tick(rowsRead); };
}

std::function<void()> BusyIndicator::working()
{
    return [this] { tick(-1); };
}

void BusyIndicator::tick(qint64 rowsRead)
{
    if (!m_dialog) {
        if (m_clock.elapsed() < showAfterMs)
            return;
        // No cancel button: a run is done in one go.
        m_dialog = new QProgressDialog(QString(), QString(), 0, 0, m_owner);
        m_dialog->setWindowTitle(QStringLiteral("请稍候"));
        m_dialog->setWindowModality(Qt::WindowModal);
        m_dialog->setMinimumDuration(0);
        m_dialog->show();
    }
    m_dialog->setLabelText(rowsRead >= 0 && m_text.contains(QLatin1String("%1")) ? m_text.arg(rowsRead) : m_text);
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
