/*
 * Exercises the dialog windows in Qt Test cases. WindowRegistry must reuse a live window and build
 * a new one once it has closed, and load must register a window without showing it. FormBands must
 * lay out and paint header and footer pictures read from disk, and dialogs in turn must share the
 * style's cached palette and icon. Date boxes in windows started through Openers must be wide
 * enough and overlap no sibling. Every test builds its own TestEnvironment first; Probe counts its
 * constructions through the file-level counter.
 */
#include "shared/data/state/appstate.h"
#include "shared/data/files/folders.h"
#include "shared/data/state/rights.h"
#include "shared/ui/formbands.h"
#include "shared/ui/openers.h"
#include "shared/ui/pickerbutton.h"
#include "shared/ui/skinneddialog.h"
#include "shared/ui/twips.h"
#include "shared/ui/windowregistry.h"

#include "support/tablerows.h"
#include "support/testenvironment.h"

#include <QApplication>
#include <QDateEdit>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QStyle>
#include <QTest>
#include <QToolButton>

namespace {
// Raised by every Probe constructor; openingAnOpenWindowRaisesItUnchanged resets it so its counts
// start at zero.
int constructed = 0;

class Probe : public SkinnedDialog
{
    Q_OBJECT
public:
    // The default 5295 x 3030 twips matches the size bandsOfTheLoginDialog computes with; other
    // sizes come from the data-driven test.
    explicit Probe(int widthTwips = 5295, int heightTwips = 3030)
        : SkinnedDialog(QStringLiteral("Probe"), widthTwips, heightTwips)
    {
        ++constructed;
    }
    QList<QWidget *> saveButtons() const override { return {}; }
};

// A plain QWidget that joins the registry through OpeningReads::Window, used to check load without
// a skinned dialog.
class HiddenWindow : public QWidget, public OpeningReads::Window
{
    Q_OBJECT
public:
    QList<QWidget *> saveButtons() const override { return {}; }
};

// Writes a solid-colour BMP of the given size to path, for the band tests to paint from.
void writePicture(const QString &path, QColor colour, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QVERIFY(image.save(path, "BMP"));
}
} // namespace

class TestWindows : public QObject
{
    Q_OBJECT
private slots:
    void openingAnOpenWindowRaisesItUnchanged()
    {
        TestEnvironment env;
        constructed = 0;
        QVERIFY(!WindowRegistry::isOpen<Probe>());
        // Querying the registry must not construct a window.
        QCOMPARE(constructed, 0); // asking creates nothing
        auto *first = WindowRegistry::open<Probe>();
        // The title marks this instance, so a re-created window would show up as a changed title.
        first->setWindowTitle(QStringLiteral("kept"));
        auto *second = WindowRegistry::open<Probe>();
        QCOMPARE(second, first);
        QCOMPARE(constructed, 1);
        QCOMPARE(second->windowTitle(), QStringLiteral("kept"));
        QVERIFY(WindowRegistry::isShown<Probe>());

        // Closing must drop the window from the registry, so the next open constructs a second
        // instance.
        first->close();
        QVERIFY(!WindowRegistry::isOpen<Probe>());
        auto *third = WindowRegistry::open<Probe>();
        QVERIFY(third);
        QCOMPARE(constructed, 2);
        third->close();
        // Lets events queued by the close be handled before the environment is torn down.
        QApplication::processEvents();
    }

    void loadedWindowIsOpenButNotShown()
    {
        TestEnvironment env;
        // load registers the window but leaves it hidden; the registry names it after its class.
        HiddenWindow *w = WindowRegistry::load<HiddenWindow>();
        QVERIFY(WindowRegistry::isOpen<HiddenWindow>());
        QVERIFY(!WindowRegistry::isShown<HiddenWindow>());
        QCOMPARE(w->objectName(), QStringLiteral("HiddenWindow"));
        w->close();
    }

    void bandsOfTheLoginDialog()
    {
        // 3030 twips high with a 33-pixel footer: the footer starts at
        // 3030 - 495 - 300 = 2235 twips and runs 660 twips.
        const QSize inner = Twips::innerSize(5295, 3030);
        // Header picture is 24 pixels high and the footer picture 33; the widths play no part in
        // the expected bands.
        const FormBands::Bands bands = FormBands::layout(inner, QSize(400, 24), QSize(400, 33));
        QCOMPARE(bands.footer, QRect(0, Twips::px(2235), inner.width(), Twips::px(660)));
        // The header band is the picture height plus 200 twips converted to pixels.
        QCOMPARE(bands.header, QRect(0, 0, inner.width(), 24 + Twips::px(200)));
    }

    void bandsSpanNarrowAndWideDialogs_data()
    {
        QTest::addColumn<int>("widthTwips");
        QTest::newRow("narrow") << 1500;
        QTest::newRow("wide") << 15000;
    }
    // The pictures are only 50 pixels wide, so finding the header colour at both the left and
    // right edges shows the band spans any dialog width, narrow or wide.
    void bandsSpanNarrowAndWideDialogs()
    {
        QFETCH(int, widthTwips);
        TestEnvironment env;
        writePicture(FormBands::headerPath(), Qt::red, QSize(50, 10));
        writePicture(FormBands::footerPath(), Qt::blue, QSize(50, 40));
        Probe dialog(widthTwips, 3000);
        const QImage shot = dialog.grab().toImage();
        const int right = shot.width() - 1;
        QCOMPARE(shot.pixelColor(0, 2), QColor(Qt::red));
        QCOMPARE(shot.pixelColor(right, 2), QColor(Qt::red));
        // Layout is recomputed from the dialog's own size to find where the footer starts in the
        // grab.
        const FormBands::Bands bands = FormBands::layout(dialog.size(), QSize(50, 10), QSize(50, 40));
        QCOMPARE(shot.pixelColor(right, bands.footer.top() + 2), QColor(Qt::blue));
        // Between the bands: the dialog colour.
        QCOMPARE(shot.pixelColor(right / 2, bands.header.bottom() + 3), FormBands::background());
    }

    // The picture is replaced between two grabs; the second grab must show the new colour, so the
    // first picture is not kept for later paints.
    void pictureReplacedOnDiskShowsAtNextPaint()
    {
        TestEnvironment env;
        writePicture(FormBands::headerPath(), Qt::red, QSize(40, 10));
        Probe dialog;
        QCOMPARE(dialog.grab().toImage().pixelColor(5, 5), QColor(Qt::red));
        writePicture(FormBands::headerPath(), Qt::green, QSize(40, 10));
        QCOMPARE(dialog.grab().toImage().pixelColor(5, 5), QColor(Qt::green));
    }

    void holdersTakeThePicturesSizes()
    {
        TestEnvironment env;
        writePicture(FormBands::headerPath(), Qt::red, QSize(40, 12));
        writePicture(FormBands::footerPath(), Qt::blue, QSize(40, 33));
        Probe dialog;
        // The grab paints the dialog before the holders are inspected.
        dialog.grab();
        auto *header = dialog.findChild<QLabel *>(QStringLiteral("Image1"));
        auto *footer = dialog.findChild<QLabel *>(QStringLiteral("Image2"));
        QVERIFY(header && footer);
        // The holders named Image1 and Image2 exist but stay hidden, while their sizes follow the
        // pictures.
        QVERIFY(!header->isVisible() && !footer->isVisible());
        QCOMPARE(header->size(), QSize(40, 12));
        QCOMPARE(footer->size(), QSize(40, 33));
    }

    // With both picture files removed, the top and bottom corners show only the dialog background.
    void missingPicturesLeaveThePlainBackground()
    {
        TestEnvironment env;
        QFile::remove(FormBands::headerPath());
        QFile::remove(FormBands::footerPath());
        Probe dialog;
        const QImage shot = dialog.grab().toImage();
        QCOMPARE(shot.pixelColor(5, 5), FormBands::background());
        QCOMPARE(shot.pixelColor(5, shot.height() - 5), FormBands::background());
    }

    // The style keeps pictures of a dialog's controls under their palette's
    // key and an icon made to size under its picture's key: dialogs opened
    // one after another find the same ones again instead of leaving a new
    // set behind each time.
    void dialogsOpenedInTurnShareTheirControlsPalette()
    {
        TestEnvironment env;
        QList<qint64> keys;
        for (int i = 0; i < 2; ++i) {
            Probe dialog;
            // Parented to the dialog, so it is destroyed with the dialog at the end of each pass.
            auto *date = new QDateEdit(&dialog);
            dialog.grab();
            QCOMPARE(dialog.palette().color(QPalette::Window), FormBands::background());
            QCOMPARE(date->palette().color(QPalette::Window), FormBands::background());
            // Equal cache keys across the two passes mean the second box got the same palette
            // object back.
            keys << date->palette().cacheKey();
        }
        QCOMPARE(keys.at(1), keys.at(0));
    }

    void pickerButtonsShareTheirIconMadeToSize()
    {
        TestEnvironment env;
        QImage picture(32, 32, QImage::Format_ARGB32);
        picture.fill(Qt::darkBlue);
        // A 32 x 32 picture is saved where the picker button looks for its icon, so the 16 x 16
        // pixmap must be made to size.
        QVERIFY(picture.save(ProgramFiles::file(QStringLiteral("bmp/search.png")), "PNG"));
        QList<qint64> keys;
        for (int i = 0; i < 2; ++i) {
            Probe dialog;
            const QPixmap shown = pickerButton(&dialog, 16, QString())->icon().pixmap(QSize(16, 16));
            QCOMPARE(shown.size(), QSize(16, 16));
            keys << shown.cacheKey();
        }
        QCOMPARE(keys.at(1), keys.at(0));
    }

    // Every window with a date box: each box is wide enough for its longest
    // date, whatever font its window gives it, and covers no other control.
    void dateBoxesShowTheirLongestDate_data()
    {
        QTest::addColumn<QString>("opener");
        QTest::addColumn<int>("boxes");
        // Each row is named by a window caption; the opener column is the key passed to
        // Openers::run and boxes the expected number of QDateEdit children.
        QTest::newRow("会员充值") << "mnuhycz" << 2;
        QTest::newRow("新建消费记录") << "mnu56577" << 1;
        QTest::newRow("消费记录") << "SalesDetail" << 1;
        QTest::newRow("新建积分兑换记录") << "mnuAddSales" << 1;
        QTest::newRow("充值报表") << "mnuCzrep" << 2;
        QTest::newRow("会员消费报表") << "mnuhyxf" << 2;
        QTest::newRow("消费构成分析") << "analyqs" << 2;
        QTest::newRow("消费过程分析") << "salesGc" << 2;
        QTest::newRow("库存报表") << "mnukcrep" << 2;
    }
    void dateBoxesShowTheirLongestDate()
    {
        QFETCH(QString, opener);
        QFETCH(int, boxes);
        TestEnvironment env;
        Db::Connection db = env.useLocalDatabase();
        // Logs in with rights built from every Rights flag key, so each opener can run.
        env.loginAs(QStringLiteral("anna"), TestEnvironment::rights("1", Rights::flagKeys(), true));
        // The consumption editor opens on a stored sale.
        appState().CurrentRecordId = {RecordKind::Sale, qint32(TableRows::insert(db, QStringLiteral("sales"), {}))};
        // Snapshot of the top-level widgets, so the newly shown window can be told apart; if
        // several appear, the last visible one found is taken.
        const QWidgetList before = QApplication::topLevelWidgets();
        QVERIFY(Openers::run(opener));
        QWidget *window = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (!before.contains(w) && w->isVisible())
                window = w;
        }
        QVERIFY(window);
        const QList<QDateEdit *> dates = window->findChildren<QDateEdit *>();
        QCOMPARE(dates.size(), boxes);
        for (QDateEdit *date : dates) {
            const QString which = date->objectName();
            // The width the box asks for shows the latest date it takes, 9999/12/31.
            QVERIFY2(date->width() >= date->sizeHint().width(), qPrintable(which));
            // Only siblings under the same parent are checked; non-widgets, the box itself, hidden
            // controls and separate windows are skipped.
            for (QObject *other : date->parentWidget()->children()) {
                auto *control = qobject_cast<QWidget *>(other);
                if (!control || control == date || !control->isVisible() || control->isWindow())
                    continue;
                QRect covered = control->geometry();
                // A caption takes only what its text takes of its rectangle.
                if (auto *label = qobject_cast<QLabel *>(control)) {
                    covered = label->style()
                                  ->itemTextRect(label->fontMetrics(), label->contentsRect(), int(label->alignment()), true,
                                                 label->text())
                                  .translated(label->pos());
                }
                // The failure message names both the date box and the control it overlaps.
                QVERIFY2(!date->geometry().intersects(covered),
                         qPrintable(which + QStringLiteral(" covers ") + control->objectName()));
            }
        }
    }
};

QTEST_MAIN(TestWindows)
#include "tst_windows.moc"
