/*
 * Shows a wait cursor for as long as the object lives and, once a run reports rows after the
 * delay, a modal progress box. The destructor removes both.
 */
#include "busyindicator.h"

#include <QApplication>
#include <QProgressDialog>

namespace {
constexpr int showAfterMs = 400;
}

BusyIndicator::BusyIndicator(QWidget *owner)
    : m_owner(owner)
{
    m_clock.start();
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyIndicator::~BusyIndicator()
{
    delete m_dialog;
    QApplication::restoreOverrideCursor();
}

Analysis::Progress BusyIndicator::progress()
{
    // The callback captures this, so it must not be called after the indicator is destroyed.
    return [this](qint64 rowsRead) { tick(rowsRead); };
}

void BusyIndicator::tick(qint64 rowsRead)
{
    if (!m_dialog) {
        if (m_clock.elapsed() < showAfterMs)
            return;
        // No cancel button: a run is read in one go.
        m_dialog = new QProgressDialog(QString(), QString(), 0, 0, m_owner);
        m_dialog->setWindowTitle(QStringLiteral("请稍候"));
        m_dialog->setWindowModality(Qt::WindowModal);
        m_dialog->setMinimumDuration(0);
        m_dialog->show();
    }
    m_dialog->setLabelText(QStringLiteral("正在读取数据，已读 %1 行…").arg(rowsRead));
    // Lets the box repaint during the run while keyboard and mouse input stay queued.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
