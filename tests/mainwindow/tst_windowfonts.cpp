// Every window the menus open, at the design's font and at the larger
// fonts of a desktop set to 12 and 14 points: each caption fits its
// control, and no two controls overlap that do not at the design's font.

#include "mainwindow/frmmain.h"

#include "shared/ui/appsetup.h"
#include "shared/ui/windowregistry.h"

#include "support/formdriver.h"
#include "support/messagerecorder.h"
#include "support/scriptedpicker.h"
#include "support/testenvironment.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QStyle>
#include <QStackedWidget>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace {

// The commands that open no window of their own or end the program.
const QStringList skipped = {QStringLiteral("mnuExit")};

// A control as it stands in its window: where, and what of its caption is cut.
struct Placed
{
    QString key;
    QRect rect; // in the window
};

// What one window shows with each of its tab pages in turn.
struct Shown
{
    QList<Placed> controls;
    QStringList cut;       // captions wider or higher than their control
    QSet<QString> overlaps; // pairs of controls that overlap, "a | b"
};

// Controls whose parts are their own business.
bool isWhole(const QWidget *w)
{
    return qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w)
           || qobject_cast<const QAbstractScrollArea *>(w) || qobject_cast<const QTabBar *>(w)
           || qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QLabel *>(w)
           || qobject_cast<const QLineEdit *>(w);
}

QString nameOf(const QWidget *w)
{
    if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")))
        return w->objectName();
    if (const auto *label = qobject_cast<const QLabel *>(w); label && !label->text().isEmpty())
        return QLatin1String(w->metaObject()->className()) + QLatin1Char('"') + label->text() + QLatin1Char('"');
    return QLatin1String(w->metaObject()->className());
}

// A caption's width against the room its control gives it, and a line's
// height against the control's.
QString cutCaption(const QWidget *w)
{
    const QFontMetrics fm = w->fontMetrics();
    auto tooWide = [&](const QString &text, int room) {
        int widest = 0;
        for (const QString &line : text.split(QLatin1Char('\n')))
            widest = std::max(widest, fm.horizontalAdvance(line));
        return widest > room;
    };
    auto said = [&](const QString &text, int needed, int room) {
        return QStringLiteral("\"%1\" needs %2, has %3").arg(text).arg(needed).arg(room);
    };
    if (const auto *label = qobject_cast<const QLabel *>(w)) {
        const QString text = label->text();
        if (text.isEmpty() || Qt::mightBeRichText(text) || !label->pixmap().isNull())
            return {};
        const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
        if (label->wordWrap()) {
            const int needed = label->heightForWidth(label->width());
            return needed > label->height() + 1 ? said(text, needed, label->height()) : QString();
        }
        if (tooWide(text, room.width()))
            return said(text, fm.horizontalAdvance(text), room.width());
        const int lines = int(text.count(QLatin1Char('\n'))) + 1;
        if (lines * fm.height() > room.height() + 1)
            return said(text, lines * fm.height(), room.height()) + QStringLiteral(" high");
        return {};
    }
    if (const auto *button = qobject_cast<const QAbstractButton *>(w)) {
        const QString text = button->text();
        if (text.isEmpty())
            return {};
        // A tool button that shows its picture alone keeps its word as a tip.
        if (const auto *tool = qobject_cast<const QToolButton *>(w);
            tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull())
            return {};
        int room = button->width() - 4;
        if (qobject_cast<const QRadioButton *>(w) || qobject_cast<const QCheckBox *>(w)) {
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = text;
            const bool radio = qobject_cast<const QRadioButton *>(w);
            room = w->style()
                       ->subElementRect(radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &option, w)
                       .width();
        }
        if (tooWide(text, room))
            return said(text, fm.horizontalAdvance(text), room);
        if (fm.height() > button->height() + 1)
            return said(text, fm.height(), button->height()) + QStringLiteral(" high");
        return {};
    }
    if (const auto *frame = qobject_cast<const QGroupBox *>(w); frame && !frame->title().isEmpty()) {
        QStyleOptionGroupBox option;
        option.initFrom(frame);
        option.text = frame->title();
        option.textAlignment = frame->alignment();
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        const QRect title = w->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, w);
        const int room = frame->width() - title.left();
        if (tooWide(frame->title(), room))
            return said(frame->title(), fm.horizontalAdvance(frame->title()), room);
    }
    return {};
}

void collect(const QWidget *window, const QWidget *parent, const QString &path, Shown &out)
{
    QHash<QString, int> seen;
    for (QObject *child : parent->children()) {
        auto *w = qobject_cast<QWidget *>(child);
        if (!w || w->isWindow() || !w->isVisibleTo(window))
            continue;
        QString key = path + QLatin1Char('/') + nameOf(w);
        if (const int n = seen[key]++; n > 0)
            key += QLatin1Char('#') + QString::number(n);
        // A tab control shows its pages; its strip sizes itself.
        if (qobject_cast<QTabWidget *>(w) || w->metaObject() == &QWidget::staticMetaObject
            || qobject_cast<QStackedWidget *>(w)) {
            collect(window, w, key, out);
            continue;
        }
        if (qobject_cast<QTabBar *>(w))
            continue;
        out.controls.append({key, QRect(w->mapTo(window, QPoint(0, 0)), w->size())});
        if (const QString cut = cutCaption(w); !cut.isEmpty())
            out.cut << key + QStringLiteral(": ") + cut;
        if (!isWhole(w))
            collect(window, w, key, out);
    }
}

Shown inspect(QWidget *window, const QString &state)
{
    Shown shown;
    collect(window, window, state, shown);
    for (qsizetype i = 0; i < shown.controls.size(); ++i) {
        for (qsizetype j = i + 1; j < shown.controls.size(); ++j) {
            const Placed &a = shown.controls.at(i);
            const Placed &b = shown.controls.at(j);
            // A frame holds its controls.
            if (b.key.startsWith(a.key + QLatin1Char('/')) || a.key.startsWith(b.key + QLatin1Char('/')))
                continue;
            if (a.rect.intersects(b.rect))
                shown.overlaps.insert(a.key + QStringLiteral(" | ") + b.key);
        }
    }
    return shown;
}

// A picture of the window, when the test is asked for them.
void saveShot(QWidget *window, const QString &name)
{
    const QString folder = qEnvironmentVariable("CLHY_TEST_SCREENSHOTS");
    if (!folder.isEmpty())
        window->grab().save(QStringLiteral("%1/%2.png").arg(folder, name));
}

// The window with each page of each of its tab controls shown in turn.
Shown inspectEveryPage(QWidget *window, const QString &shot)
{
    saveShot(window, shot);
    Shown all = inspect(window, window->objectName());
    for (QTabWidget *tabs : window->findChildren<QTabWidget *>()) {
        if (!tabs->isVisibleTo(window))
            continue;
        const int was = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            const Shown page = inspect(window, window->objectName() + QStringLiteral("[%1]").arg(tabs->tabText(i)));
            saveShot(window, shot + QStringLiteral("-%1-%2").arg(tabs->objectName()).arg(i));
            all.cut += page.cut;
            all.overlaps += page.overlaps;
        }
        tabs->setCurrentIndex(was);
    }
    all.cut.removeDuplicates();
    return all;
}

QSet<QWidget *> shownWindows()
{
    QSet<QWidget *> out;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible())
            out.insert(w);
    }
    return out;
}

} // namespace

class TestWindowFonts : public QObject
{
    Q_OBJECT

    // What every window showed at the design's font, by command and window.
    QHash<QString, Shown> designed;

    // Opens every window of the menus at an application font of `points`,
    // one command at a time, and gives what each showed.
    QHash<QString, Shown> openEveryWindow(double points)
    {
        QFont font = QApplication::font();
        font.setPointSizeF(points);
        QApplication::setFont(font);
        QHash<QString, Shown> out;
        TestEnvironment env;
        env.useLocalDatabase();
        ScriptedPicker cancels; // a file dialog is cancelled
        TestEnvironment::loginAsAdministrator();
        {
            frmMain main;
            main.show();
            const QString size = QString::number(points);
            out.insert(QStringLiteral("frmMain"), inspectEveryPage(&main, size + QStringLiteral("pt-frmMain")));
            for (QMenu *menu : main.menuBar()->findChildren<QMenu *>()) {
                for (QAction *action : menu->actions()) {
                    if (action->objectName().isEmpty() || action->isSeparator() || skipped.contains(action->objectName()))
                        continue;
                    const QSet<QWidget *> before = shownWindows();
                    action->trigger();
                    QCoreApplication::processEvents();
                    for (QWidget *w : shownWindows() - before)
                        out.insert(action->objectName() + QLatin1Char(':') + w->objectName(),
                                   inspectEveryPage(w, size + QStringLiteral("pt-%1-%2").arg(action->objectName(), w->objectName())));
                    for (QWidget *w : shownWindows() - before)
                        w->close();
                    Kit::closeAllWindows();
                    main.show();
                }
            }
            main.hide();
        }
        Kit::closeAllWindows();
        return out;
    }

private slots:
    void initTestCase()
    {
        AppSetup::initialise(*qApp);
        designed = openEveryWindow(9);
        QVERIFY2(designed.size() > 30, qPrintable(QStringList(designed.keys()).join(", ")));
    }

    void captionsFitAtTheDesignFont()
    {
        QStringList cut;
        for (auto it = designed.cbegin(); it != designed.cend(); ++it)
            cut += it.value().cut;
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    }

    void windowsFollowALargerFont_data()
    {
        QTest::addColumn<double>("points");
        QTest::newRow("12 pt") << 12.0;
        QTest::newRow("14 pt") << 14.0;
    }
    void windowsFollowALargerFont()
    {
        QFETCH(double, points);
        const QHash<QString, Shown> larger = openEveryWindow(points);
        QCOMPARE(QSet<QString>(larger.keyBegin(), larger.keyEnd()), QSet<QString>(designed.keyBegin(), designed.keyEnd()));
        QStringList faults;
        for (auto it = larger.cbegin(); it != larger.cend(); ++it) {
            for (const QString &cut : it.value().cut)
                faults << it.key() + QStringLiteral(" cut: ") + cut;
            for (const QString &pair : it.value().overlaps - designed.value(it.key()).overlaps)
                faults << it.key() + QStringLiteral(" overlap: ") + pair;
        }
        faults.sort();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    void cleanupTestCase()
    {
        QFont font = QApplication::font();
        font.setPointSizeF(9);
        QApplication::setFont(font);
    }
};

QTEST_MAIN(TestWindowFonts)
#include "tst_windowfonts.moc"
