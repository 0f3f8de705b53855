// 包含 on 会员姓名 in the main window at the size of the shop: from the search
// until its whole result is shown (rows and count), and the longest time the
// window's thread is held meanwhile. A text of three characters and more is
// found through the index of the names' substrings, a shorter one by the fold
// rule on every name; either runs away from the window. The window's side
// runs in a fresh process of this program (the main window shown under the
// offscreen platform, a timer on its thread ticking every millisecond), kept
// to two cores as a shop's counter PC has them.

#include "listscreen.h"
#include "suite.h"

#include "mainwindow/frmmain.h"
#include "mainwindow/listqueries.h"

#include "shared/data/sessions/database.h"
#include "shared/data/state/appstate.h"
#include "shared/ui/windowwork.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTableView>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace Bench;

namespace {

void say(const QByteArray &name, double value)
{
    std::printf("%s %.3f\n", name.constData(), value);
    std::fflush(stdout);
}

QByteArray nameOf(const char *what, int text)
{
    return QByteArray(what) + '.' + QByteArray::number(text);
}

struct Text
{
    QString text;
    QString kind;
};

// A name held by one member in the middle of the list (three characters),
// a text no name holds, and one character many names hold.
QList<Text> textsOf(const Suite &suite)
{
    const QString rare = Db::scalar(Db::inUse(), {QStringLiteral("select HY_XM from company where length(HY_XM) = 3"
                                                                 " order by HY_ID limit 1 offset ?"),
                                                  {suite.size.members / 3}})
                             .value_or(QVariant())
                             .toString();
    return {{rare, QStringLiteral("a name, through the index")},
            {QStringLiteral("无此会员"), QStringLiteral("none holds it, through the index")},
            {QStringLiteral("萱"), QStringLiteral("one character: every name read")}};
}

} // namespace

namespace NameSearchProbe {

int run(int argc, char *argv[])
{
    auto probe = ListScreen::startMainWindowProbe(argc, argv, 4);
    if (!probe)
        return 1;
    const auto &[app, window, runs] = *probe;
    frmMain *main = window.window;
    SnapshotModel *model = window.model;
    auto *value = main->findChild<QLineEdit *>(QStringLiteral("Text1"));
    QAction *members = main->findChild<QAction *>(QStringLiteral("mnuCustList"));
    if (!value || !members)
        return 1;
    main->repaint();
    if (!ListScreen::settle(main, model))
        return 1;
    for (int t = 4; t < argc; ++t) {
        QList<double> took, held;
        for (int i = 0; i < runs; ++i) {
            members->trigger();
            if (!ListScreen::settle(main, model))
                return 1;
            main->findChild<QComboBox *>(QStringLiteral("ComboSearch"))->setCurrentText(QStringLiteral("会员姓名"));
            main->findChild<QComboBox *>(QStringLiteral("Combo2"))->setCurrentText(QStringLiteral("包含"));
            value->setText(QString::fromUtf8(argv[t]));
            held << longestHold([&] {
                QElapsedTimer clock;
                clock.start();
                emit value->returnPressed();
                const bool whole = ListScreen::settle(main, model);
                window.grid->viewport()->repaint();
                took << clock.nsecsElapsed() / 1e6;
                return whole;
            });
        }
        if (held.contains(-1))
            return 1;
        say(nameOf("took", t - 4), median(took));
        say(nameOf("hold", t - 4), median(held));
        say(nameOf("worst", t - 4), *std::max_element(held.begin(), held.end()));
        say(nameOf("rows", t - 4), model->rowCount());
    }
    // Ends at once: the close sequence would ask about the backup.
    std::_Exit(0);
}

} // namespace NameSearchProbe

namespace Sections {

void nameSearches(Suite &suite)
{
    Shop::logIn(1);
    const int members = ListScreen::count(ListMode::Members, ListQueries::list(ListMode::Members));
    QFile load(QStringLiteral("/proc/loadavg"));
    const QString loadAverage = load.open(QIODevice::ReadOnly) ? QString::fromLatin1(load.readAll().split(' ').value(0))
                                                               : QStringLiteral("?");
    Table table(QStringLiteral("包含 on 会员姓名 at %1 members, on two cores").arg(members),
                {QStringLiteral("typed"), QStringLiteral("search"), QStringLiteral("rows"),
                 QStringLiteral("to the whole result"), QStringLiteral("longest hold"), QStringLiteral("worst hold"),
                 QStringLiteral("target"), QString()},
                QStringLiteral(
                    "Milliseconds, scope 1, median of %1 runs (*worst hold*: the worst run), load average %2 at the "
                    "start, in a fresh process of this suite with the main window shown under the offscreen platform, "
                    "kept to two cores (as `taskset -c 0,1` starts it, a shop's counter PC; the suite does it itself). *To the whole "
                    "result*: Enter in the value box, the member list shown before, until every row of the search is "
                    "known, its count shown and its first screen painted. *Longest hold*: the longest time a timer on "
                    "the window's thread ticking every millisecond waited meanwhile. The target: every hold within "
                    "100 ms, a search through the index whole within 1 s.")
                    .arg(suite.runs)
                    .arg(loadAverage));
    suite.progress(QStringLiteral("包含 on 会员姓名, in a window"));
    const QList<Text> texts = textsOf(suite);
    QStringList args = {QStringLiteral("--probe-namesearch"), appState().ConnectionString, QString::number(suite.runs)};
    for (const Text &t : texts)
        args << t.text;
    const QHash<QByteArray, double> probe = suite.runProbe(args, 3600000);
    if (!probe.contains("took.0")) {
        suite.failSection(table, QStringLiteral("the name search probe failed"), QStringLiteral("包含"));
        return;
    }
    const auto value = [&](const QByteArray &name) {
        const double v = probe.value(name, -1);
        return v < 0 ? failed : v;
    };
    for (int i = 0; i < texts.size(); ++i) {
        const bool indexed = texts.at(i).text.size() >= 3;
        const double took = value(nameOf("took", i)), hold = value(nameOf("hold", i)), worst = value(nameOf("worst", i));
        const bool met = worst <= 100 && (!indexed || took <= 1000);
        table.add({texts.at(i).text, texts.at(i).kind, QString::number(qint64(value(nameOf("rows", i)))), ms(took), ms(hold),
                   ms(worst), indexed ? QStringLiteral("≤ 100 ms hold, ≤ 1 s") : QStringLiteral("≤ 100 ms hold"),
                   suite.judged(met)});
    }
    suite.tables << table;
}

} // namespace Sections
