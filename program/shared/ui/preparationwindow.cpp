/*
 * Shows a progress dialog that cannot be closed while ShopPreparation runs its database work on
 * another thread. install registers one static WindowRunner. Its run builds the window, starts the
 * work through AsideWork, and spins a local event loop that excludes user input until the work
 * ends. Each step is queued to showStep on the window's thread. A step marked othersTurn puts the
 * bar back into its busy state.
 */
#include "preparationwindow.h"

#include "layouttable.h"

#include "shared/data/aside/asidework.h"
#include "shared/data/state/programinfo.h"
#include "shared/data/sessions/serveraddress.h"
#include "shared/data/schema/shoppreparation.h"

#include <QCloseEvent>
#include <QDir>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>

namespace {

const Layout::Table &controls()
{
    using namespace Layout;
    static const Table table = {
        {Label, "stage", "正在整理数据库…", 360, 660, 5280, 330},
        {Custom, "progress", {}, 360, 1050, 5280, 300, {}, [](QWidget *p) -> QWidget * { return new QProgressBar(p); }},
        {Label, "where", {}, 360, 1440, 5280, 300},
        {Label, "note",
         "本版本第一次打开这个数据库时要建立索引，数据多时需要几分钟，完成后自动出现登录窗口。请不要关机。", 360, 1800,
         5280, 600},
    };
    return table;
}

class WindowRunner final : public ShopPreparation::Runner
{
public:
    void run(const QString &where, const std::function<void(const Schema::Progress &)> &work) override
    {
        // The window and the loop live on this stack frame and the lambdas capture them by
        // reference, so run must not return before the work has ended.
        PreparationWindow window(where);
        window.show();
        QEventLoop loop;
        // On the road of every work away from the window; nothing stops it
        // but its own end.
        const std::shared_ptr<AsideWork> aside = AsideWork::start<bool>(
            Db::Connection(),
            [&work, &window](AsideWork::Control &) {
                work([&window](const Schema::BuildProgress &step) {
                    // Queued, so showStep always runs on the window's thread and never on the
                    // work's; the step is copied into the lambda.
                    QMetaObject::invokeMethod(&window, [&window, step] { window.showStep(step); }, Qt::QueuedConnection);
                });
                return true;
            },
            nullptr, {}, AsideWork::Stopping::Asks);
        aside->whenEnded(&loop, [&loop] { loop.quit(); });
        // The window paints and timers run; what the operator types waits.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        // After the loop quits, this waits for the thread itself to finish, so nothing still
        // refers to window or work when they leave scope.
        aside->waitForEnd();
    }
};

} // namespace

void PreparationWindow::install()
{
    static WindowRunner runner;
    ShopPreparation::install(&runner);
}

PreparationWindow::PreparationWindow(const QString &where, QWidget *parent)
    : SkinnedDialog(ProgramInfo::title(), 6000, 3300, "Image1", "Image2", parent)
{
    Layout::build(this, controls());
    m_stage = findChild<QLabel *>(QStringLiteral("stage"));
    m_bar = findChild<QProgressBar *>(QStringLiteral("progress"));
    // A range of 0..0 makes the bar a busy indicator until a step with a total arrives.
    m_bar->setRange(0, 0);
    m_bar->setTextVisible(false);
    auto *shown = findChild<QLabel *>(QStringLiteral("where"));
    const QString place = ServerAddress::looksLikeOne(where) ? QStringLiteral("数据库服务器 ") + where
                                                             : QStringLiteral("数据库文件 ") + QDir::toNativeSeparators(where);
    shown->setText(shown->fontMetrics().elidedText(place, Qt::ElideMiddle, shown->width()));
    shown->setToolTip(place);
    findChild<QLabel *>(QStringLiteral("note"))->setWordWrap(true);
    // Shown before any other window: its going never ends the program.
    setAttribute(Qt::WA_QuitOnClose, false);
}

void PreparationWindow::showStep(const Schema::BuildProgress &step)
{
    if (step.othersTurn) {
        m_stage->setText(QStringLiteral("本机或另一台收银机上的程序正在整理这个数据库，请稍候…"));
        m_bar->setRange(0, 0);
        return;
    }
    if (step.total <= 0)
        return;
    // The one under way, of them all.
    m_stage->setText(QStringLiteral("正在整理数据库：建立索引 %1/%2…").arg(qMin(step.done + 1, step.total)).arg(step.total));
    // For example, with done 2 and total 5 the label reads 3/5, the index under way, while the bar
    // stands at 2 of 5. qMin keeps done == total from reading 6/5.
    m_bar->setRange(0, step.total);
    m_bar->setValue(step.done);
}

QString PreparationWindow::said() const
{
    return m_stage->text();
}

void PreparationWindow::closeEvent(QCloseEvent *event)
{
    // The work goes on whatever is clicked; the window goes when it ends.
    event->ignore();
}
