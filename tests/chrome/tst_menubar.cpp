/*
 * Exercises cMenuBar, a drawn menu bar built from a hidden QMenuBar. It lays out its pop-up items
 * on a band image and draws each one plain, raised or sunken. It measures and paints the items of
 * prepared pop-ups under a style it sets and later takes away. It tracks hover with a CTimer, and
 * it moves between menus by keys, mouse and accelerators through its cToolbarMenu tracker. The
 * Fixture builds one window, its menus and a bar with fixed colours and font; most tests render it
 * once so that item rectangles exist. cMemDC is checked on its own, and cleanup requires that no
 * MenuFilter is left installed after each test.
 */
#include "chrome/ctimer.h"
#include "chrome/memdc.h"
#include "chrome/menubar.h"
#include "chrome/menufilter.h"
#include "chrome/olecolor.h"
#include "chrome/toolbarmenu.h"

#include <QActionGroup>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionMenuItem>
#include <QTest>
#include <QTimer>

namespace {

// A pop-up that shows the options it gives its items.
class OptionMenu : public QMenu
{
public:
    using QMenu::QMenu;
    // Exposes QMenu's protected initStyleOption and adds the action's geometry as the rect.
    // MeasureItem and DrawItem are given the same kind of option that QMenu itself would build.
    QStyleOptionMenuItem option(QAction *action) const
    {
        QStyleOptionMenuItem o;
        initStyleOption(&o, action);
        o.rect = actionGeometry(action);
        return o;
    }
};

// The band fill and the colours given to SetColors are all distinct, so a pixel's colour shows
// which part of the drawing produced it.
const QColor background(90, 160, 90);
constexpr quint32 normalText = OleColor::rgb(0, 0, 255);
constexpr quint32 hotText = OleColor::rgb(255, 0, 0);
constexpr quint32 itemBackground = OleColor::rgb(255, 255, 200);

// A window with a menu of three pop-ups and a command item between the
// first two, and a drawn bar for it.
struct Fixture
{
    QWidget window;
    QMenuBar *menus;
    OptionMenu *file;
    OptionMenu *edit;
    OptionMenu *help;
    QAction *open;
    QAction *save;
    QAction *separator;
    QAction *exit;
    // Declared after window, so it is destroyed first, while the QMenuBar it was handed is still
    // alive.
    cMenuBar bar;
    QImage band{500, 60, QImage::Format_ARGB32_Premultiplied};
    // A fixed font, so the text widths the tests compute match those the bar computes.
    QFont font{QStringLiteral("DejaVu Sans"), 9};

    Fixture()
    {
        window.resize(500, 200);
        menus = new QMenuBar(&window);
        // Only the drawn bar shows the menu. The QMenuBar stays hidden and serves as the source of
        // items.
        menus->hide();
        file = new OptionMenu(QStringLiteral("&File"), menus);
        edit = new OptionMenu(QStringLiteral("&Edit"), menus);
        help = new OptionMenu(QStringLiteral("&Help"), menus);
        menus->addMenu(file);
        // A plain action between File and Edit. It lets tests check that the bar skips it and that
        // it shifts neither indices nor accelerators.
        menus->addAction(QStringLiteral("Go")); // a command: not on the bar
        menus->addMenu(edit);
        menus->addMenu(help);
        // The only item with a tab-separated shortcut, so only the File pop-up gets a shortcut
        // column.
        open = file->addAction(QStringLiteral("Open\tCtrl+O"));
        save = file->addAction(QStringLiteral("&Save"));
        separator = file->addSeparator();
        exit = file->addAction(QStringLiteral("E&xit"));
        edit->addAction(QStringLiteral("Cu&t"));
        help->addAction(QStringLiteral("&About"));
        bar.setHMenu(menus);
        bar.SetFont(font);
        bar.SetColors(normalText, hotText, OleColor::rgb(128, 128, 128), itemBackground);
    }

    void render()
    {
        // Clearing first means pixels from an earlier render cannot pass for the current look.
        band.fill(background);
        bar.Render(font, band, 90, 10, 300, 24);
    }

    int textWidth(const QString &text) const
    {
        // With TextShowMnemonic the ampersand is not counted, so "&File" measures as the caption
        // the bar draws.
        return QFontMetrics(font).boundingRect(QRect(0, 0, 0, 24), Qt::TextShowMnemonic, text).width();
    }

    bool bandHas(const QRect &rect, const QColor &colour) const
    {
        // The loop is inclusive of right() and bottom(). It compares RGB only, ignoring alpha, and
        // stops at the first match.
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                if (band.pixelColor(x, y).rgb() == colour.rgb())
                    return true;
        return false;
    }
};

} // namespace

class TestMenuBar : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { QVERIFY(!MenuFilter::installed()); }

    void aSurfaceOnlyGrows()
    {
        // A new surface is empty. Shrinking keeps the allocation and its pixels, and growing
        // reallocates. Width 80 after 100x50 keeps the red; height 60 gives 100x60 with the red
        // gone.
        cMemDC dc;
        QCOMPARE(dc.Width(), 0);
        dc.setWidth(100);
        dc.setHeight(50);
        QCOMPARE(dc.hdc().size(), QSize(100, 50));
        dc.hdc().fill(Qt::red);
        dc.setWidth(80);
        QCOMPARE(dc.hdc().size(), QSize(100, 50));
        QCOMPARE(dc.hdc().pixelColor(10, 10), QColor(Qt::red));
        dc.setHeight(60);
        QCOMPARE(dc.hdc().size(), QSize(100, 60));
        QVERIFY(dc.hdc().pixelColor(10, 10) != QColor(Qt::red)); // content lost
    }

    void barItemsAreLaidOutFromTheirTextWidths()
    {
        Fixture f;
        f.render();
        QCOMPARE(f.bar.ItemCount(), 3); // the command item is not on the bar
        QCOMPARE(f.bar.ItemSubMenu(1), f.file);
        QCOMPARE(f.bar.ItemSubMenu(2), f.edit);
        QCOMPARE(f.bar.ItemSubMenu(3), f.help);
        // Item indices start at 1, and an index past the last pop-up gives null.
        QCOMPARE(f.bar.ItemSubMenu(4), nullptr);
        const int textHeight = QFontMetrics(f.font).height();
        // The band starts at (lLeft, lTop + 2); text from x = 8, the item two
        // pixels round it and seven more to the right.
        int left = 90 + 8 - 2;
        const QStringList texts{"&File", "&Edit", "&Help"};
        for (int i = 1; i <= 3; ++i) {
            const int width = f.textWidth(texts[i - 1]);
            // Worked example: left starts at 90 + 8 - 2 = 96 and y is 10 + 2, so File is (96, 12,
            // wFile + 11, textHeight + 4). Edit then starts at 96 + wFile + 11.
            QCOMPARE(f.bar.ItemRect(i), QRect(left, 12, width + 11, textHeight + 4));
            left += width + 11; // the next item begins where this one ends
        }
    }

    void theLookOfABarItemFollowsPressedAndHot_data()
    {
        QTest::addColumn<bool>("pressed");
        QTest::addColumn<bool>("hot");
        QTest::addColumn<int>("edge"); // 0 none, 1 raised, 2 sunken
        QTest::addColumn<bool>("hotColour");
        // Hot alone or pressed alone gives a raised edge, and both together give a sunken one. Any
        // of the three states switches to the hot text colour.
        QTest::newRow("plain") << false << false << 0 << false;
        QTest::newRow("hot: raised") << false << true << 1 << true;
        QTest::newRow("pressed: raised") << true << false << 1 << true;
        QTest::newRow("pressed and hot: sunken") << true << true << 2 << true;
    }
    void theLookOfABarItemFollowsPressedAndHot()
    {
        QFETCH(bool, pressed);
        QFETCH(bool, hot);
        QFETCH(int, edge);
        QFETCH(bool, hotColour);
        Fixture f;
        // The first render creates the item rects. The second draws the state set between them.
        f.render();
        if (pressed)
            f.bar.SetPressed(2, true);
        if (hot)
            f.bar.SetHot(2);
        f.render();
        const QRect item = f.bar.ItemRect(2);
        const QColor highlight = OleColor::toColor(OleColor::ButtonHighlight);
        const QColor shadow = OleColor::toColor(OleColor::ButtonShadow);
        // Corners tell the edge. Raised is highlight at top-left and shadow at bottom-right, and
        // sunken is the reverse; a plain item leaves the background there.
        const QColor topLeft = f.band.pixelColor(item.topLeft());
        const QColor bottomRight = f.band.pixelColor(item.bottomRight());
        if (edge == 0) {
            QCOMPARE(topLeft.rgb(), background.rgb());
        } else {
            QCOMPARE(topLeft.rgb(), (edge == 1 ? highlight : shadow).rgb());
            QCOMPARE(bottomRight.rgb(), (edge == 1 ? shadow : highlight).rgb());
        }
        // The text colour is sought 2 pixels inside the edge, so no edge pixel can be mistaken for
        // text.
        const QRect inside = item.adjusted(2, 2, -2, -2);
        QCOMPARE(f.bandHas(inside, OleColor::toColor(hotText)), hotColour);
        QCOMPARE(f.bandHas(inside, OleColor::toColor(normalText)), !hotColour);
        // The other items keep the normal look.
        QVERIFY(f.bandHas(f.bar.ItemRect(1), OleColor::toColor(normalText)));
    }

    void popupItemsTakeTheirSizesFromTheWidestTexts()
    {
        Fixture f;
        f.bar.PreparePopup(f.file);
        f.bar.PreparePopup(f.edit);
        const QFontMetrics fm(f.font);
        const auto width = [&](const QString &t) {
            return fm.boundingRect(QRect(), Qt::TextSingleLine | Qt::TextShowMnemonic, t).width() + 1;
        };
        const int widestCaption = std::max({width("Open"), width("&Save"), width("E&xit")});
        const int textHeight = fm.boundingRect(QRect(), Qt::TextSingleLine, "Open").height() + 1;

        // A pop-up with a shortcut: caption column, 8 pixels, shortcut column.
        const std::optional<QSize> open = f.bar.MeasureItem(f.file, f.file->option(f.open));
        QVERIFY(open);
        QCOMPARE(open->width(), widestCaption + width("Ctrl+O") + 38);
        QCOMPARE(open->height(), textHeight + 8);
        // Every item in a pop-up shares the column widths, so Save is exactly as wide as Open.
        QCOMPARE(f.bar.MeasureItem(f.file, f.file->option(f.save))->width(), open->width());
        QCOMPARE(f.bar.MeasureItem(f.file, f.file->option(f.separator))->height(), 6);
        // Without shortcuts: the widest caption and 30.
        QCOMPARE(f.bar.MeasureItem(f.edit, f.edit->option(f.edit->actions().first()))->width(), width("Cu&t") + 30);

        // The pop-up lays its items out with these sizes.
        QCOMPARE(f.file->actionGeometry(f.separator).height(), 6);
        QCOMPARE(f.file->actionGeometry(f.open).height(), textHeight + 8);
        // Only a lower bound is checked for the width, since QMenu may add its own margins around
        // the measured size.
        QVERIFY(f.file->actionGeometry(f.open).width() >= open->width());

        // An item added after the pop-up was prepared keeps the style's size.
        QAction *late = f.file->addAction(QStringLiteral("Late"));
        // An action unknown to the prepared pop-up gets an empty optional, and QMenu then falls
        // back to the style's size.
        QVERIFY(!f.bar.MeasureItem(f.file, f.file->option(late)));
        f.bar.RestoreItems();
    }

    void restoringLeavesEveryItemAsItWas()
    {
        Fixture f;
        f.save->setCheckable(true);
        f.save->setChecked(true);
        f.exit->setEnabled(false);
        f.open->setData(42);
        QStyle *own = f.file->style();
        // The snapshot records text, checked, enabled, data and separator flags per action, so any
        // change made while the pop-up was prepared would show after restoring.
        const auto snapshot = [&] {
            QStringList s;
            for (QAction *a : f.file->actions())
                s << QStringLiteral("%1|%2|%3|%4|%5").arg(a->text()).arg(a->isChecked()).arg(a->isEnabled()).arg(a->data().toInt()).arg(a->isSeparator());
            return s;
        };
        const QStringList before = snapshot();
        f.bar.PreparePopup(f.file);
        // Preparing the same pop-up again must not store its items twice. The count stays at the
        // four File items.
        f.bar.PreparePopup(f.file); // again in the same loop
        QVERIFY(f.file->style() != own);
        QCOMPARE(f.bar.StoredItemCount(), 4);
        f.bar.RestoreItems();
        QCOMPARE(f.file->style(), own);
        // The attribute being cleared shows that the pop-up went back to following the application
        // style, not an explicitly set one.
        QVERIFY(!f.file->testAttribute(Qt::WA_SetStyle));
        QCOMPARE(snapshot(), before);
        QCOMPARE(f.bar.StoredItemCount(), 0);
    }

    void popupItemsAreDrawnByTheBar_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("highlighted");
        QTest::newRow("highlighted") << "open" << true;
        QTest::newRow("highlighted but disabled") << "exit" << true;
        QTest::newRow("separator") << "separator" << false;
        QTest::newRow("checked") << "save" << false;
        // The two checked rows share the sunken mark box, and the radio row also checks for the
        // dot inside it.
        QTest::newRow("checked radio") << "radio" << false;
    }
    void popupItemsAreDrawnByTheBar()
    {
        QFETCH(QString, item);
        QFETCH(bool, highlighted);
        Fixture f;
        f.exit->setEnabled(false);
        f.save->setCheckable(true);
        f.save->setChecked(true);
        QAction *radio = f.file->addAction(QStringLiteral("Radio"));
        radio->setCheckable(true);
        radio->setChecked(true);
        auto *group = new QActionGroup(f.file);
        group->addAction(radio);
        f.bar.PreparePopup(f.file);
        // Maps the row's name to its action. Any name not listed falls through to the radio item.
        QAction *action = item == "open" ? f.open : item == "exit" ? f.exit : item == "separator" ? f.separator : item == "save" ? f.save : radio;
        QStyleOptionMenuItem option = f.file->option(action);
        if (highlighted)
            option.state |= QStyle::State_Selected;
        // The canvas is filled black with 10 pixels of slack, so the item's fill and edges
        // contrast with anything left unpainted.
        QImage canvas(f.file->sizeHint() + QSize(10, 10), QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::black);
        QPainter p(&canvas);
        // DrawItem returns true when it painted the item itself.
        QVERIFY(f.bar.DrawItem(p, f.file, option));
        p.end();

        const QRect r = option.rect;
        const QColor fill = OleColor::toColor(itemBackground);
        const QColor highlight = OleColor::toColor(OleColor::ButtonHighlight);
        const QColor shadow = OleColor::toColor(OleColor::ButtonShadow);
        // Coordinates are relative to the item's rect, so the same offsets work for every row.
        const auto at = [&](int x, int y) { return canvas.pixelColor(r.left() + x, r.top() + y).rgb(); };
        // Every kind of item paints the item background, checked at x = 1 halfway down.
        QCOMPARE(at(1, r.height() / 2), fill.rgb());
        if (item == "open") {
            QCOMPARE(at(2, 0), highlight.rgb()); // raised edge, inset 2
            QCOMPARE(at(r.width() - 3, r.height() - 1), shadow.rgb());
        } else if (item == "exit") {
            QCOMPARE(at(2, 0), fill.rgb()); // no edge for a disabled item
            bool embossed = false;
            // Disabled text is drawn embossed. A highlight pixel is sought from x = 24, where the
            // text starts.
            for (int x = 24; x < r.width() && !embossed; ++x)
                for (int y = 0; y < r.height() && !embossed; ++y)
                    embossed = at(x, y) == highlight.rgb();
            QVERIFY(embossed);
        } else if (item == "separator") {
            // Worked example: a 6-pixel separator gives line (6 - 2) / 2 = 2, with shadow at y = 2
            // and highlight at y = 3.
            const int line = (r.height() - 2) / 2;
            QCOMPARE(at(r.width() / 2, line), shadow.rgb());
            QCOMPARE(at(r.width() / 2, line + 1), highlight.rgb());
            QCOMPARE(at(4, line), fill.rgb()); // inset by 8
        } else {
            QCOMPARE(at(6, 4), shadow.rgb()); // the sunken box of the mark
            if (item == "radio") {
                // A square box from (6, 4) down to 4 above the bottom, kept clear of the text at 24.
                const QRectF box(6, 4, std::min(r.height() - 8 + 1, 22 - 6), r.height() - 8);
                const QPointF centre = box.center();
                QCOMPARE(at(int(centre.x()), int(centre.y())), OleColor::toColor(normalText).rgb());
            }
        }
        // Restores the items before the fixture goes, as every test that prepares a pop-up does.
        f.bar.RestoreItems();
    }

    void hoveringMarksTheHotItemAndTheTimerEndsWithTheBar()
    {
        Fixture f;
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        // A separate bar owned by a unique_ptr, so it can be destroyed mid-test to show that its
        // hover timer leaves the table.
        auto bar = std::make_unique<cMenuBar>();
        bar->setHMenu(f.menus);
        bar->Attach(&f.window);
        f.band.fill(background);
        bar->Render(f.font, f.band, 90, 10, 300, 24);
        QTest::mouseMove(f.window.windowHandle(), bar->ItemRect(2).center());
        QCOMPARE(bar->HotItem(), 2);
        QVERIFY(bar->hoverTimer());
        QCOMPARE(bar->hoverTimer()->Interval(), 50); // follows the pointer out of the window too
        QCOMPARE(TimerTable::runningCount(), 1);
        QTest::mouseMove(f.window.windowHandle(), QPoint(20, 150));
        QCOMPARE(bar->HotItem(), 0);
        QCOMPARE(bar->hoverTimer()->Interval(), 0);
        // Coming back over an item reuses the one hover timer. The table still counts one.
        QTest::mouseMove(f.window.windowHandle(), bar->ItemRect(1).center());
        QCOMPARE(TimerTable::runningCount(), 1);
        bar.reset();
        // Destroying the bar stops its hover timer.
        QCOMPARE(TimerTable::runningCount(), 0);
    }

    void leftAndRightMoveBetweenTheMenus()
    {
        Fixture f;
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        f.bar.Attach(&f.window);
        f.render();
        QStringList opened;
        // Expected path: Right from File opens Edit, Right opens Help, Right wraps to File, Left
        // wraps to Help, and Escape closes.
        QList<Qt::Key> keys{Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Left, Qt::Key_Escape};
        for (auto [menu, name] : {std::pair{f.file, "file"}, std::pair{f.edit, "edit"}, std::pair{f.help, "help"}}) {
            connect(menu, &QMenu::aboutToShow, this, [&opened, &keys, name = QString::fromLatin1(name), &f] {
                opened << name;
                if (opened.size() == 1)
                    f.bar.tracker()->TrackMenus(2); // entered again: returns at once
                // Each key goes 20 ms after a pop-up shows, to whichever pop-up is then active.
                // The last pop-up gets Escape once the list is empty.
                QTimer::singleShot(20, [&keys] {
                    if (QWidget *popup = QApplication::activePopupWidget(); popup && !keys.isEmpty())
                        QTest::keyClick(popup, keys.takeFirst());
                });
            });
        }
        // The press runs the whole modal tracking loop and returns only after it ends, so the
        // checks below see the final state.
        QTest::mousePress(&f.window, Qt::LeftButton, {}, f.bar.ItemRect(1).center());
        QCOMPARE(opened, (QStringList{"file", "edit", "help", "file", "help"}));
        QVERIFY(keys.isEmpty());
        QCOMPARE(f.bar.tracker()->trackState(), int(cToolbarMenu::Idle));
        QVERIFY(!f.bar.tracker()->inLoop());
        // After Escape the tracker is idle, out of its loop, and no bar item is left pressed (-1).
        QCOMPARE(f.bar.PressedItem(), -1);
        QTest::mouseRelease(&f.window, Qt::LeftButton, {}, f.bar.ItemRect(1).center());
    }

    void theMouseMovesBetweenTheMenus()
    {
        Fixture f;
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        f.bar.Attach(&f.window);
        f.render();
        QStringList opened;
        bool stayedOpen = false;
        connect(f.file, &QMenu::aboutToShow, this, [&] {
            opened << "file";
            QTimer::singleShot(20, [&] {
                QWidget *popup = QApplication::activePopupWidget();
                // Over the third bar item, twice before anything else happens:
                // its pop-up opens instead, once.
                const QPoint global = f.bar.ItemScreenRect(3).center();
                for (int i = 0; i < 2; ++i) {
                    // The event is built and sent straight to the pop-up, since the pointer is
                    // outside it and a synthetic move would not reach it otherwise.
                    QMouseEvent move(QEvent::MouseMove, popup->mapFromGlobal(global), global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
                    QCoreApplication::sendEvent(popup, &move);
                }
            });
        });
        connect(f.help, &QMenu::aboutToShow, this, [&] {
            opened << "help";
            QTimer::singleShot(20, [&] {
                QWidget *popup = QApplication::activePopupWidget();
                // A press on the open item's own bar item keeps it open.
                QTest::mousePress(popup, Qt::LeftButton, {}, popup->mapFromGlobal(f.bar.ItemScreenRect(3).center()));
                QTimer::singleShot(20, [&] {
                    // Read 20 ms after the press, once any reaction to it would have run. Escape
                    // then ends the loop.
                    stayedOpen = QApplication::activePopupWidget() == f.help;
                    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
                });
            });
        });
        QTest::mousePress(&f.window, Qt::LeftButton, {}, f.bar.ItemRect(1).center());
        QCOMPARE(opened, (QStringList{"file", "help"}));
        QVERIFY(stayedOpen);
        QTest::mouseRelease(&f.window, Qt::LeftButton, {}, f.bar.ItemRect(1).center());
    }

    void anAcceleratorOpensItsMenu()
    {
        Fixture f;
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        f.bar.Attach(&f.window);
        f.render();
        QStringList opened;
        for (auto [menu, name] : {std::pair{f.file, "file"}, std::pair{f.edit, "edit"}, std::pair{f.help, "help"}}) {
            connect(menu, &QMenu::aboutToShow, this, [&opened, name = QString::fromLatin1(name)] {
                opened << name;
                // Each pop-up closes itself 20 ms after showing, so OpenByAccelerator returns.
                QTimer::singleShot(20, [] { QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape); });
            });
        }
        // The command item before it does not shift the letter to another menu.
        QVERIFY(f.bar.OpenByAccelerator(Qt::Key_E));
        QCOMPARE(opened, QStringList{"edit"});
        // No caption uses Z, so the call returns false and opens nothing.
        QVERIFY(!f.bar.OpenByAccelerator(Qt::Key_Z));
        QCOMPARE(opened, QStringList{"edit"});
    }

    void nextItemWrapsAround_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("from");
        QTest::addColumn<bool>("backwards");
        QTest::addColumn<int>("next");
        // Indices start at 1, wrap both ways, and a bar with no items gives -1.
        QTest::newRow("forwards") << 3 << 1 << false << 2;
        QTest::newRow("past the last to the first") << 3 << 3 << false << 1;
        QTest::newRow("backwards") << 3 << 3 << true << 2;
        QTest::newRow("before the first to the last") << 3 << 1 << true << 3;
        QTest::newRow("one item: itself") << 1 << 1 << false << 1;
        QTest::newRow("no items") << 0 << 1 << false << -1;
    }
    void nextItemWrapsAround()
    {
        QFETCH(int, count);
        QFETCH(int, from);
        QFETCH(bool, backwards);
        QFETCH(int, next);
        Fixture f;
        // Keep `count` pop-ups on the bar.
        QList<QMenu *> popups{f.file, f.edit, f.help};
        // Removes the last 3 - count pop-ups from the hidden menu bar before Attach, so the bar is
        // built from those left.
        for (int i = count; i < 3; ++i)
            f.menus->removeAction(popups[i]->menuAction());
        f.bar.Attach(&f.window);
        f.render();
        QCOMPARE(f.bar.ItemCount(), count);
        QCOMPARE(f.bar.tracker()->NextItem(from, backwards), next);
    }
};

QTEST_MAIN(TestMenuBar)
#include "tst_menubar.moc"
