// A window wearing the caption skin, with a drawn menu bar: for looking at
// the window chrome classes, which no window of the program uses.
//
//   chromedemo              shows the window
//   chromedemo --shots DIR  walks through the skin's states, saves a
//                           screenshot of each into DIR and quits
//                           (run it under xvfb-run -a -s "-screen 0 1024x768x24")

#include "demoskin.h"

#include "chrome/menubar.h"
#include "chrome/nccalcsize.h"
#include "chrome/neocaption.h"
#include "chrome/olecolor.h"

#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

namespace {

// Builds an unparented main window with the menus 文件, 编辑, 查看 and 帮助, one top-level command, a
// label and a status bar; the caller owns the returned window, and main deletes it after the event
// loop.
QMainWindow *buildWindow()
{
    auto *window = new QMainWindow;
    window->setWindowTitle(QStringLiteral("澄岚会员管理系统 - 外观演示"));
    QMenuBar *menus = window->menuBar();

    QMenu *file = menus->addMenu(QStringLiteral("文件(&F)"));
    // These three get real shortcuts through setShortcut, while the 编辑 items below carry theirs
    // only as text after a tab, which a menu shows in its shortcut column without binding the key.
    file->addAction(QStringLiteral("新建会员(&N)"))->setShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
    file->addAction(QStringLiteral("打开(&O)..."))->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
    file->addAction(QStringLiteral("保存(&S)"))->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    file->addSeparator();
    // The submenu that Shots opens with the key R once 文件 is open.
    QMenu *recent = file->addMenu(QStringLiteral("最近打开(&R)"));
    recent->addAction(QStringLiteral("&1 clcrm.db"));
    recent->addAction(QStringLiteral("&2 备份.db"));
    file->addSeparator();
    QAction *quit = file->addAction(QStringLiteral("退出(&X)"));
    // close only hides the window here, because main turns WA_DeleteOnClose off.
    QObject::connect(quit, &QAction::triggered, window, &QWidget::close);

    QMenu *edit = menus->addMenu(QStringLiteral("编辑(&E)"));
    edit->addAction(QStringLiteral("撤销(&U)\tCtrl+Z"))->setEnabled(false);
    edit->addSeparator();
    edit->addAction(QStringLiteral("剪切(&T)\tCtrl+X"));
    edit->addAction(QStringLiteral("复制(&C)\tCtrl+C"));
    edit->addAction(QStringLiteral("粘贴(&P)\tCtrl+V"));

    // A command on the top level: the drawn bar leaves it out.
    menus->addAction(QStringLiteral("刷新(&R)"));

    QMenu *view = menus->addMenu(QStringLiteral("查看(&V)"));
    for (const QString &text : {QStringLiteral("工具栏(&T)"), QStringLiteral("状态栏(&S)")}) {
        QAction *a = view->addAction(text);
        a->setCheckable(true);
        a->setChecked(true);
    }
    view->addSeparator();
    // An action group is exclusive by default, so the two icon sizes act as a pair of radio items;
    // checking the last one leaves 小图标 chosen.
    auto *sizes = new QActionGroup(view);
    for (const QString &text : {QStringLiteral("大图标(&L)"), QStringLiteral("小图标(&M)")}) {
        QAction *a = view->addAction(text);
        a->setCheckable(true);
        sizes->addAction(a);
    }
    sizes->actions().last()->setChecked(true);

    QMenu *help = menus->addMenu(QStringLiteral("帮助(&H)"));
    help->addAction(QStringLiteral("帮助主题(&H)\tF1"));
    help->addSeparator();
    help->addAction(QStringLiteral("关于(&A)..."));

    auto *central = new QWidget;
    auto *layout = new QVBoxLayout(central);
    auto *text = new QLabel(QStringLiteral("标题栏、按钮、边框和菜单都由两张图片画出。\n"
                                          "拖动标题栏移动窗口，拖动边框改变大小；Alt+字母打开菜单，左右键在菜单间移动。"));
    text->setWordWrap(true);
    layout->addWidget(text);
    layout->addStretch();
    window->setCentralWidget(central);
    window->statusBar()->showMessage(QStringLiteral("就绪"));
    return window;
}

// Sets the skin's colours and fonts first, then attaches it to the window with the two pictures
// loaded from the given folder and the layout numbers from DemoSkin, which must match those
// pictures.
void applySkin(cNeoCaption &skin, QWidget *window, const QString &pictures)
{
    skin.setActiveCaptionColor(OleColor::rgb(255, 255, 255));
    skin.setInActiveCaptionColor(OleColor::rgb(232, 234, 240));
    skin.setActiveMenuColor(OleColor::rgb(24, 44, 86));
    skin.setActiveMenuColorOver(OleColor::rgb(0, 70, 170));
    skin.setMenuBackgroundColor(OleColor::rgb(238, 243, 250));
    skin.setMenuFont(QFont(QStringLiteral("MS Sans Serif"), 9));
    skin.setCaptionFont(QFont(QStringLiteral("MS Sans Serif"), 9));
    const QDir dir(pictures);
    skin.Attach(window, QImage(dir.filePath(DemoSkin::captionFile())), QImage(dir.filePath(DemoSkin::borderFile())),
                DemoSkin::buttonWidth, DemoSkin::buttonHeight, DemoSkin::activeLeftEnd, DemoSkin::activeRightStart,
                DemoSkin::activeRightEnd, DemoSkin::inactiveOffset);
}

// The scripted walk through the skin's states.
class Shots
{
public:
    // Keeps plain pointers to the window and the skin, both owned by main, and creates the output
    // folder together with any missing parent folders.
    Shots(QMainWindow *window, cNeoCaption *skin, const QString &folder)
        : m_window(window)
        , m_skin(skin)
        , m_folder(folder)
    {
        QDir().mkpath(folder);
    }

    // Each step acts through the mouse or keyboard, waits for the result and saves a screenshot.
    // Where a click or key opens a popup, the steps that follow are queued with after before that
    // click, and each nested step queues the next one, so they run while the popup is open and the
    // last of them closes it with Escape.
    void run()
    {
        cMenuBar *bar = m_skin->menuBar();
        save("01-window");

        // Hovering over a menu item without pressing, so the shot shows its hot look.
        QTest::mouseMove(m_window, bar->ItemRect(2).center());
        QTest::qWait(150);
        save("02-hot-menu-item");

        // Open the first menu, highlight an item, then walk with Right and Left.
        after(250, [this] {
            save("03-menu-open");
            QMenu *popup = activePopup();
            QTest::mouseMove(popup, popup->actionGeometry(popup->actions().at(1)).center());
            after(200, [this] {
                save("04-menu-item-highlighted");
                QTest::keyClick(activePopup(), Qt::Key_Down);
                QTest::keyClick(activePopup(), Qt::Key_Right); // 编辑
                after(250, [this] {
                    save("05-right-to-edit");
                    QTest::keyClick(activePopup(), Qt::Key_Right); // 查看: the command item is skipped
                    after(250, [this] {
                        save("06-right-to-view");
                        QTest::keyClick(activePopup(), Qt::Key_Left);
                        after(250, [this] {
                            save("07-left-back-to-edit");
                            QTest::keyClick(activePopup(), Qt::Key_Escape);
                        });
                    });
                });
            });
        });
        // Press and release on the item whose popup the steps queued above then work through.
        QTest::mousePress(m_window, Qt::LeftButton, {}, bar->ItemRect(1).center());
        QTest::mouseRelease(m_window, Qt::LeftButton, {}, bar->ItemRect(1).center());
        QTest::qWait(150);

        // The submenu of 文件, opened by its letter.
        after(250, [this] {
            // Inside 文件, R picks 最近打开 by its mnemonic and opens its submenu.
            QTest::keyClick(activePopup(), Qt::Key_R);
            after(250, [this] {
                save("08-submenu");
                QTest::keyClick(activePopup(), Qt::Key_Escape);
                // The first Escape closes only the submenu; activePopup is asked again so the
                // second Escape reaches 文件 itself.
                QTest::keyClick(activePopup(), Qt::Key_Escape);
            });
        });
        // Alt+F is sent to the native window rather than to the widget, so it takes the path of a
        // real key press.
        QTest::keyPress(m_window->windowHandle(), Qt::Key_F, Qt::AltModifier);
        QTest::keyRelease(m_window->windowHandle(), Qt::Key_F, Qt::AltModifier);
        QTest::qWait(150);

        // A caption button held down, then let go elsewhere.
        const QPoint minimize = m_skin->buttonRect(cNeoCaption::Minimize).center();
        QTest::mousePress(m_window, Qt::LeftButton, {}, minimize);
        QTest::qWait(150);
        save("09-button-pressed");
        // The press is moved onto the caption before the release, so the release does not fall on
        // the Minimize button.
        QTest::mouseMove(m_window, QPoint(300, 14));
        QTest::mouseRelease(m_window, Qt::LeftButton, {}, QPoint(300, 14));
        QTest::qWait(150);

        // Another window takes the focus: the inactive look.
        QWidget other;
        other.setWindowTitle(QStringLiteral("other"));
        other.setGeometry(700, 520, 200, 120);
        other.show();
        other.activateWindow();
        QTest::qWait(300);
        if (m_skin->engine()->WindowActive())
            m_skin->engine()->NcActivate(false); // no window manager to move the focus
        QTest::qWait(100);
        save("10-inactive");
        other.close();
        m_window->activateWindow();
        // Set back to active by hand for the same reason, before the later steps.
        m_skin->engine()->NcActivate(true);
        QTest::qWait(200);

        // Maximise with its button and restore again.
        const QPoint maximize = m_skin->buttonRect(cNeoCaption::Maximize).center();
        QTest::mousePress(m_window, Qt::LeftButton, {}, maximize);
        QTest::mouseRelease(m_window, Qt::LeftButton, {}, maximize);
        QTest::qWait(400);
        save("11-maximized");
        // Asked again after maximising, because the button's place can change with the window's
        // size.
        const QPoint restore = m_skin->buttonRect(cNeoCaption::Maximize).center();
        QTest::mousePress(m_window, Qt::LeftButton, {}, restore);
        QTest::mouseRelease(m_window, Qt::LeftButton, {}, restore);
        QTest::qWait(400);

        // Too narrow for the title.
        m_window->resize(170, 220);
        QTest::qWait(300);
        save("12-narrow");

        // The starting size of 720 x 460 again, before the window menu and the drag.
        m_window->resize(720, 460);
        QTest::qWait(300);

        // The window menu from the box at the left of the caption.
        after(250, [this] {
            save("13-window-menu");
            QTest::keyClick(activePopup(), Qt::Key_Escape);
        });
        // (26, 26) lies in the box at the left of the caption; the step queued just above saves
        // the open window menu and closes it.
        QTest::mousePress(m_window, Qt::LeftButton, {}, QPoint(26, 26));
        QTest::mouseRelease(m_window, Qt::LeftButton, {}, QPoint(26, 26));
        QTest::qWait(150);

        // Dragged by its caption, then sized from its bottom-right corner.
        QTest::mousePress(m_window, Qt::LeftButton, {}, QPoint(300, 14));
        // A move of 60 pixels right and down from a point on the caption; the printed position
        // below shows where the drag left the window.
        QTest::mouseMove(m_window, QPoint(360, 74));
        QTest::mouseRelease(m_window, Qt::LeftButton, {}, QPoint(360, 74));
        QTest::qWait(200);
        // Two pixels in from the bottom-right corner, inside the 6-pixel border of DemoSkin, so
        // the press falls on the frame's corner rather than on the client area.
        const QPoint corner(m_window->width() - 2, m_window->height() - 2);
        QTest::mousePress(m_window, Qt::LeftButton, {}, corner);
        // Dragged 120 pixels left and 80 up, which shrinks the window from that corner.
        QTest::mouseMove(m_window, corner + QPoint(-120, -80));
        QTest::mouseRelease(m_window, Qt::LeftButton, {}, corner + QPoint(-120, -80));
        QTest::qWait(300);
        save("14-moved-and-sized");
        std::printf("moved to (%d, %d), sized to %d x %d\n", m_window->x(), m_window->y(), m_window->width(), m_window->height());

        // The close button.
        const QPoint close = m_skin->buttonRect(cNeoCaption::Close).center();
        QTest::mousePress(m_window, Qt::LeftButton, {}, close);
        QTest::mouseRelease(m_window, Qt::LeftButton, {}, close);
        QTest::qWait(300);
        // isVisible can still be read after the close because the window is not deleted on close;
        // it reports whether the click on the close button hid the window.
        std::printf("window closed by its button: %s\n", m_window->isVisible() ? "no" : "yes");
        QApplication::quit();
    }

private:
    // Null when no popup is open or the open one is not a QMenu; the steps call it afresh each
    // time because the active popup changes as menus open and close.
    static QMenu *activePopup() { return qobject_cast<QMenu *>(QApplication::activePopupWidget()); }

    // The delay counts from this call, so nested calls time each step from the one before it.
    static void after(int ms, std::function<void()> step) { QTimer::singleShot(ms, std::move(step)); }

    // processEvents first lets pending paints land; grabWindow(0) takes the whole screen, and the
    // copy keeps the window's frame plus 20 pixels above and to the left, 240 to the right and 260
    // below for popups and submenus, cut to the screen so it stays inside the grab.
    void save(const QString &name)
    {
        QApplication::processEvents();
        const QString path = QDir(m_folder).filePath(name + QStringLiteral(".png"));
        const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
        const QRect area = m_window->frameGeometry().adjusted(-20, -20, 240, 260).intersected(shot.rect());
        shot.copy(area).save(path);
        std::printf("%s\n", qPrintable(path));
    }

    QMainWindow *m_window;
    cNeoCaption *m_skin;
    QString m_folder;
};

} // namespace

// Shows the window before attaching the skin, and starts the screenshot walk only when --shots is
// followed by a folder; otherwise the demo runs until the window is closed and the event loop
// ends.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qsizetype shotsAt = args.indexOf(QStringLiteral("--shots"));

    QMainWindow *window = buildWindow();
    // Off so that closing the window, by its button or in the walk, leaves the object for Shots to
    // query and for main to delete.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setGeometry(40, 40, 720, 460);
    window->show();
    cNeoCaption skin;
    applySkin(skin, window, QStringLiteral(CLHY_PICTURES_DIR));

    if (shotsAt >= 0 && shotsAt + 1 < args.size()) {
        // Shots holds pointers to the skin and the window, both of which outlive app.exec; the
        // walk starts half a second into the event loop, giving the window time to show.
        Shots *shots = new Shots(window, &skin, args.at(shotsAt + 1));
        QTimer::singleShot(500, [shots] { shots->run(); });
    }
    const int result = app.exec();
    // Detach runs while the window still exists, before it is deleted.
    skin.Detach();
    delete window;
    return result;
}
