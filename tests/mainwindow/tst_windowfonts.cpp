// Every window the menus open, at the design's font and at the larger
// fonts of a desktop set to 12 and 14 points: each caption fits its
// control, and no two controls overlap that do not at the design's font.
// Every box and label that shows a figure, given the largest its column
// takes, shows the whole of it and overlaps no other control.

#include "mainwindow/frmmain.h"
#include "members/frmcustdetail.h"
#include "sales/salesdetail.h"

#include "shared/data/state/appstate.h"
#include "shared/data/sessions/database.h"
#include "shared/ui/appsetup.h"
#include "shared/ui/formbands.h"
#include "shared/ui/skinneddialog.h"
#include "shared/ui/imagebutton.h"
#include "shared/ui/layouttable.h"
#include "shared/ui/wholefigure.h"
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
#include <QFontInfo>
#include <QHeaderView>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// The commands that open no window of their own or end the program.
const QStringList skipped = {QStringLiteral("mnuExit")};

// A control as it stands in its window: where, and what of its caption is cut.
struct Placed
{
    QString key;
    QRect rect; // in the window
    bool command = false; // a command button (保存, 关闭)
};

// What one window shows with each of its tab pages in turn.
struct Shown
{
    QList<Placed> controls;
    QStringList cut;       // captions wider or higher than their control
    QSet<QString> overlaps; // pairs of controls that overlap, "a | b"
    QSet<QString> commandOverlaps; // those of them with a command button
    QStringList underFooter;       // controls whose text the footer band's line crosses
    QStringList figures;   // figures not shown whole, or over another control
    QSet<QString> figuresFound; // "window/control" of the figures given
};

// The widest figure a column takes: an amount of 15 digits, 4 of them
// decimals. Every box and label a window keeps whole (WholeFigure: the
// layout tables' FigureBox and FigureLabel) is given it, unless the table
// below gives it another.
const QString widestFigure = QStringLiteral("-99999999999.9999");

// A figure kept whole whose largest is not the widest: the one its column
// takes (the save's own range where that is narrower), written as long as
// it gets, or a text the window words its figures in. A window that
// computes figures from others names each of its figures, in the order
// they are set.
struct Figure
{
    const char *window;
    const char *control;
    QString largest;
};

const QList<Figure> &figures()
{
    const QString money = widestFigure;
    const QString real = QStringLiteral("-999999999999999");    // 15 digits
    const QString int32 = QStringLiteral("-2147483648");
    const QString int16 = QStringLiteral("-32768");
    const QString yuan16 = QStringLiteral("-32768.4999");          // credited in whole yuan of 16 bits
    const QString quantity = QStringLiteral("-21474835.9999999");  // a sale's quantity, 15 digits
    static const QList<Figure> table = {
        // 会员消费 and 修改消费记录: the member's sums, the sale's amounts, a line.
        {"SalesAdd", "LB_ZKR", real},       {"SalesAdd", "LB_ZJE", money},     {"SalesAdd", "LB_YE", money},
        {"SalesAdd", "LB_JF", real},        {"SalesAdd", "LB_CS", real},       {"SalesAdd", "totalMx", money},
        {"SalesAdd", "receivemoney", money}, {"SalesAdd", "Text1", money},     {"SalesAdd", "Text2", int32},
        {"SalesAdd", "field1", real},       {"SalesAdd", "Price_0", money},    {"SalesAdd", "Yfprice_0", money},
        {"SalesAdd", "num_0", quantity},    {"SalesAdd", "TotalSM_0", real},
        // Set last: what the save would take follows every box.
        {"SalesAdd", "LB_KK", QStringLiteral("本次扣卡 -2147483648 元，扣积分 2147483647")},
        // The editor's market total follows its lines, to cents.
        {"SalesDetail", "LB_ZKR", real},    {"SalesDetail", "LB_ZJE", money},  {"SalesDetail", "LB_YE", money},
        {"SalesDetail", "LB_JF", real},     {"SalesDetail", "LB_CS", real},
        {"SalesDetail", "Price_0", QStringLiteral("-99999999999.99")}, {"SalesDetail", "num_0", QStringLiteral("1")},
        {"SalesDetail", "totalMx", QStringLiteral("-99999999999.99")}, {"SalesDetail", "receivemoney", money},
        {"SalesDetail", "Text1", money},    {"SalesDetail", "Text2", int32},   {"SalesDetail", "field1", real},
        {"SalesDetail", "Yfprice_0", money}, {"SalesDetail", "TotalSM_0", real},
        // Its empty line after the stored ones, of no quantity: the totals stay those of line 0.
        {"SalesDetail", "Price_1", QStringLiteral("-99999999999.99")}, {"SalesDetail", "Yfprice_1", money},
        {"SalesDetail", "num_1", QStringLiteral("0")}, {"SalesDetail", "TotalSM_1", real},
        // 会员充值
        {"HYCZ", "Text1", yuan16}, {"HYCZ", "Text2", yuan16}, {"HYCZ", "Text3", int16}, {"HYCZ", "Text4", int16},
        {"HYCZ", "sjf", int32},
        // The member's sums.
        {"frmCustAdd", "HY_JF", real}, {"frmCustAdd", "HY_CS", real},
        {"frmCustDetail", "HY_JF", real}, {"frmCustDetail", "HY_CS", real},
        // 会员类别设置: the rate and the two bounds.
        {"setclient_type", "Text1", real}, {"setclient_type", "Text2", real}, {"setclient_type", "Text3", real},
        // 商品设置
        {"productmgr", "KCL", real}, {"productmgr", "Jifen", real},
        // 提醒设置, 其它设置, 打印设置
        {"systx", "Text1", int32}, {"systx", "Text3", int32},
        {"sysOther", "Text3", QStringLiteral("32767")}, {"sysOther", "Text1", QStringLiteral("9")},
        {"CompanySet", "Prtfontsize", QStringLiteral("72")},
        // 积分兑换
        {"AddChance", "Chance_No", int16},
        // 进货单, 供应商, 供应商列表
        {"frmJHd", "totalMx", money},   {"frmJHd", "receivemoney", money}, {"frmJHd", "Price_0", money},
        {"frmJHd", "num_0", real},      {"frmJHd", "TotalSM_0", money},
        {"frmGysAdd", "Gys_ZSL", real}, {"frmGYS", "Label5", real},
        // The totals of the stock reports and the analyses, the count of a list.
        {"repKC", "Label3", QStringLiteral("总金额:") + money + QStringLiteral("  总数量:") + real},
        {"AnalySalesQs", "Label3", QStringLiteral("总金额：") + money},
        {"AnalySalesQs", "Label4", QStringLiteral("未付金额：") + money},
        {"AnalySalesGc", "Label3", QStringLiteral("总金额：") + money},
        {"AnalySalesGc", "Label4", QStringLiteral("总数量：") + real},
        {"KvMain", "ldian", QStringLiteral("2147483647")},
        {"SMSsend", "Label3", QStringLiteral("字数：2147483647")},
        {"SMSCZ", "Label1", QStringLiteral("帐户余额数(条)：2147483647")},
        {"frmMain", "Label2", QStringLiteral("2147483647 条记录")},
    };
    return table;
}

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

// Where a control shows in its window: its rectangle within its parents'.
QRect shownPlace(const QWidget *w, const QWidget *window)
{
    QRect place(w->mapTo(window, QPoint(0, 0)), w->size());
    for (const QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget())
        place &= QRect(p->mapTo(window, QPoint(0, 0)), p->size());
    return place;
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
        out.controls.append({key, shownPlace(w, window), bool(qobject_cast<ImageButton *>(w))});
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
    // The skin's footer band begins with a line across the dialog, which
    // may run along a control's edge but not through its middle half.
    if (qobject_cast<SkinnedDialog *>(window)) {
        const QImage header(FormBands::headerPath());
        const QImage footer(FormBands::footerPath());
        const int line = FormBands::layout(window->size(), header.size(), footer.size()).footer.top();
        for (const Placed &p : std::as_const(shown.controls)) {
            const int quarter = p.rect.height() / 4;
            if (!footer.isNull() && line > p.rect.top() + quarter && line < p.rect.bottom() - quarter)
                shown.underFooter << p.key;
        }
    }
    for (qsizetype i = 0; i < shown.controls.size(); ++i) {
        for (qsizetype j = i + 1; j < shown.controls.size(); ++j) {
            const Placed &a = shown.controls.at(i);
            const Placed &b = shown.controls.at(j);
            // A frame holds its controls.
            if (b.key.startsWith(a.key + QLatin1Char('/')) || a.key.startsWith(b.key + QLatin1Char('/')))
                continue;
            if (a.rect.intersects(b.rect)) {
                shown.overlaps.insert(a.key + QStringLiteral(" | ") + b.key);
                if (a.command || b.command)
                    shown.commandOverlaps.insert(a.key + QStringLiteral(" | ") + b.key);
            }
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
            all.commandOverlaps += page.commandOverlaps;
            all.underFooter += page.underFooter;
        }
        tabs->setCurrentIndex(was);
    }
    all.cut.removeDuplicates();
    return all;
}

// A part of another control (a combo box's line, a scroll area's viewport).
bool isPart(const QWidget *w, const QWidget *window)
{
    for (const QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
        if (isWhole(p))
            return true;
    }
    return false;
}

// Gives each figure `window` keeps whole the largest it takes (the table's
// last, in its order: a figure the window computes follows those it reads),
// then says which is not shown whole (the text's advance against the room
// its control draws it in) and which figure's control overlaps another
// control.
void checkFigures(QWidget *window, const QString &shot, Shown &shown)
{
    QList<std::pair<QWidget *, QString>> given;
    QSet<const QWidget *> named;
    for (const Figure &f : figures()) {
        if (window->objectName() != QLatin1String(f.window))
            continue;
        auto *w = window->findChild<QWidget *>(QLatin1String(f.control));
        if (w && WholeFigure::keeps(w)) {
            given.append({w, f.largest});
            named.insert(w);
            shown.figuresFound.insert(window->objectName() + QLatin1Char('/') + w->objectName());
        }
    }
    QList<std::pair<QWidget *, QString>> widest;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (w->window() == window && WholeFigure::keeps(w) && !named.contains(w))
            widest.append({w, widestFigure});
    }
    given = widest + given;
    if (given.isEmpty())
        return;
    // Twice: a box the window computes from the others takes its own again.
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto &[w, text] : given) {
            if (auto *box = qobject_cast<QLineEdit *>(w))
                box->setText(text);
            else if (auto *label = qobject_cast<QLabel *>(w))
                label->setText(text);
        }
    }
    // Drawn, as the operator sees it.
    saveShot(window, shot);
    for (const auto &[w, text] : given) {
        const QString key = window->objectName() + QLatin1Char('/') + w->objectName();
        // On its tab page, drawn: a label fits its text as it is drawn.
        for (QWidget *page = w; page && page != window; page = page->parentWidget()) {
            if (auto *pages = qobject_cast<QStackedWidget *>(page->parentWidget()))
                pages->setCurrentWidget(page);
        }
        window->grab();
        QString shownText;
        int room = 0;
        if (const auto *box = qobject_cast<const QLineEdit *>(w)) {
            shownText = box->displayText();
            room = WholeFigure::room(box);
        } else if (const auto *label = qobject_cast<const QLabel *>(w)) {
            shownText = label->text();
            room = WholeFigure::room(label);
        }
        const int needed = int(std::ceil(QFontMetricsF(w->font()).horizontalAdvance(text)));
        if (shownText != text)
            shown.figures << QStringLiteral("%1: shows \"%2\" for \"%3\"").arg(key, shownText, text);
        else if (needed > room)
            shown.figures << QStringLiteral("%1: \"%2\" needs %3, has %4").arg(key, text).arg(needed).arg(room);
        if (!w->isVisibleTo(window))
            continue;
        const QRect place = shownPlace(w, window);
        for (const QWidget *other : window->findChildren<QWidget *>()) {
            if (other == w || other->isWindow() || !other->isVisibleTo(window) || other->isAncestorOf(w)
                || w->isAncestorOf(other) || isPart(other, window)
                || (!isWhole(other) && !qobject_cast<const QGroupBox *>(other)))
                continue;
            if (place.intersects(shownPlace(other, window)))
                shown.figures << key + QStringLiteral(" over ") + nameOf(other);
        }
    }
}

// Member types are nodes of the main window's tree, one level deeper than
// the others.
void addMemberTypes(const Db::Connection &db)
{
    for (const char *type : {"金卡会员", "钻石卡终身会员"})
        QVERIFY(Db::run(db, {QStringLiteral("insert into client_type (client_type, zkrate) values (?, 85)"),
                             {QString::fromUtf8(type)}}));
}

// Each fault on a line of its own: a long list is cut short in one message.
void sayEach(const QStringList &faults)
{
    for (const QString &fault : faults)
        qWarning().noquote() << fault;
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

    // What a window opened by `command` shows, its figures given.
    static void inspectWindow(QWidget *w, const QString &command, const QString &size, QHash<QString, Shown> &out)
    {
        const QString key = command + QLatin1Char(':') + w->objectName();
        const QString shot = size + QStringLiteral("pt-%1-%2").arg(command, w->objectName());
        out.insert(key, inspectEveryPage(w, shot));
        checkFigures(w, shot + QStringLiteral("-figures"), out[key]);
    }

    // Opens every window of the menus at an application font of `points`,
    // one command at a time, and gives what each showed.
    QHash<QString, Shown> openEveryWindow(double points)
    {
        QFont font = QApplication::font();
        font.setPointSizeF(points);
        QApplication::setFont(font);
        QHash<QString, Shown> out;
        TestEnvironment env;
        addMemberTypes(env.useLocalDatabase());
        ScriptedPicker cancels; // a file dialog is cancelled
        TestEnvironment::loginAsAdministrator();
        {
            frmMain main;
            main.show();
            const QString size = QString::number(points);
            out.insert(QStringLiteral("frmMain"), inspectEveryPage(&main, size + QStringLiteral("pt-frmMain")));
            // Every node of the tree whole: nothing to scroll sideways to.
            auto *tree = main.findChild<QTreeWidget *>(QStringLiteral("tvTreeView"));
            if (tree->horizontalScrollBar()->maximum() > 0)
                out[QStringLiteral("frmMain")].cut << QStringLiteral("tvTreeView: its nodes need %1, it shows %2")
                                                          .arg(tree->header()->sectionSize(0))
                                                          .arg(tree->viewport()->width());
            checkFigures(&main, size + QStringLiteral("pt-frmMain-figures"), out[QStringLiteral("frmMain")]);
            for (QMenu *menu : main.menuBar()->findChildren<QMenu *>()) {
                for (QAction *action : menu->actions()) {
                    if (action->objectName().isEmpty() || action->isSeparator() || skipped.contains(action->objectName()))
                        continue;
                    const QSet<QWidget *> before = shownWindows();
                    action->trigger();
                    QCoreApplication::processEvents();
                    for (QWidget *w : shownWindows() - before)
                        inspectWindow(w, action->objectName(), size, out);
                    for (QWidget *w : shownWindows() - before)
                        w->close();
                    Kit::closeAllWindows();
                    main.show();
                }
            }
            // The windows the lists open with a record: the consumption and
            // the member, here of no record.
            appState().CurrentRecordId = {RecordKind::Sale, 0};
            inspectWindow(WindowRegistry::open<SalesDetail>(), QStringLiteral("list"), size, out);
            Kit::closeAllWindows();
            appState().CurrentRecordId = {RecordKind::Member, 0};
            inspectWindow(WindowRegistry::open<frmCustDetail>(), QStringLiteral("list"), size, out);
            Kit::closeAllWindows();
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

    // Every figure of the table was given to its window, kept whole, and
    // each figure shows whole at the design's font.
    void figuresShowWholeAtTheDesignFont()
    {
        QSet<QString> found;
        QStringList faults;
        for (auto it = designed.cbegin(); it != designed.cend(); ++it) {
            found += it.value().figuresFound;
            for (const QString &fault : it.value().figures)
                faults << it.key() + QStringLiteral(" figure: ") + fault;
        }
        for (const Figure &f : figures()) {
            const QString key = QLatin1String(f.window) + QLatin1Char('/') + QLatin1String(f.control);
            if (!found.contains(key))
                faults << key + QStringLiteral(" was never shown kept whole");
        }
        faults.sort();
        sayEach(faults);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // Nothing lies over a command (保存, 关闭) at the design's font either.
    void commandsStandClear()
    {
        QStringList faults;
        for (auto it = designed.cbegin(); it != designed.cend(); ++it) {
            for (const QString &pair : it.value().commandOverlaps)
                faults << it.key() + QStringLiteral(" command overlap: ") + pair;
            for (const QString &control : it.value().underFooter)
                faults << it.key() + QStringLiteral(" under the footer's line: ") + control;
        }
        faults.sort();
        sayEach(faults);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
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
            for (const QString &fault : it.value().figures)
                faults << it.key() + QStringLiteral(" figure: ") + fault;
            for (const QString &pair : it.value().commandOverlaps)
                faults << it.key() + QStringLiteral(" command overlap: ") + pair;
        }
        faults.sort();
        sayEach(faults);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // A figure shown smaller to be whole takes its own size back once it
    // fits again, and a font set from outside becomes its own.
    void aFigureTakesItsOwnSizeBackWhenItFits()
    {
        QWidget window;
        Layout::build(&window, {{Layout::FigureBox, "box", "0", 0, 0, 900, 300},
                                {Layout::FigureLabel, "label", {}, 0, 600, 900, 255}});
        auto *box = window.findChild<QLineEdit *>(QStringLiteral("box"));
        auto *label = window.findChild<QLabel *>(QStringLiteral("label"));
        window.show();
        const int own = QFontInfo(box->font()).pixelSize();
        const QString largest = QStringLiteral("-99999999999.9999");
        box->setText(largest);
        WholeFigure::setText(label, largest);
        for (QWidget *w : {static_cast<QWidget *>(box), static_cast<QWidget *>(label)}) {
            QVERIFY2(QFontInfo(w->font()).pixelSize() < own, qPrintable(w->objectName()));
            QVERIFY(std::ceil(QFontMetricsF(w->font()).horizontalAdvance(largest)) <= w->width());
            QCOMPARE(QFontInfo(WholeFigure::font(w)).pixelSize(), own);
        }
        box->setText(QStringLiteral("12.5"));
        WholeFigure::setText(label, QStringLiteral("12.5"));
        QCOMPARE(QFontInfo(box->font()).pixelSize(), own);
        QCOMPARE(QFontInfo(label->font()).pixelSize(), own);

        QFont larger = box->font();
        larger.setPixelSize(own + 4);
        box->setFont(larger);
        QCOMPARE(QFontInfo(box->font()).pixelSize(), own + 4);
        box->setText(largest);
        QVERIFY(QFontInfo(box->font()).pixelSize() < own + 4);
        QCOMPARE(QFontInfo(WholeFigure::font(box)).pixelSize(), own + 4);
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
