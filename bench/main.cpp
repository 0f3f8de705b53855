// The benchmark suite: every operation of the program that a large shop waits
// for, timed on a generated shop beside the same work run directly through
// the SQLite library on the same file, printed as Markdown tables; or the
// lists, searches and consumption saves on a copy of the shop on a PostgreSQL
// server, beside the same statements sent through libpq.
//
// usage: clhy_bench [--size full|small|tenfold] [--runs N] [--data FOLDER] [--only SECTION,...] [--server [ADDRESS]]
//                   [--tenfold]
//   --size   full (the default): 100,000 members, 300,000 consumptions with
//            1,000,000 lines, 100,000 recharges, 50,000 calls; small: a shop
//            small enough to run every benchmark once in seconds; tenfold:
//            the shop of --tenfold (1,000,000 members), every section on it
//   --runs   repeats of a slow operation (default 5); quick ones repeat more;
//            1 runs everything once
//   --data   where the generated shop is kept and reused (default:
//            bench-data/ in the build folder); the run works on a copy
//   --only   lists, sorts, columns, searches, writes, growth, analyses, backup, start, calls, reports, namesearch
//            (every report, analysis, printout and export in its window);
//            memory (the memory over a day's thousands of saves, run only
//            when named, on the small shop best: each round reads the whole
//            consumption list)
//   --server the lists, the quick searches, the consumption saves and the
//            operations that must not grow with the shop on a copy of the
//            shop on a PostgreSQL server instead, beside the same statements
//            sent through libpq, ten counters saving at once (counters),
//            and the start and login of a counter whose settings point at
//            the server (start).
//            ADDRESS: a superuser's address of the
//            server's maintenance database (default: the variable
//            CLHY_TEST_POSTGRES). The copy is made for the run and dropped
//            after it. Without a server the run is skipped (exit code 77).
//   --tenfold the operations that must not grow with the shop measured on a
//            shop ten times the full one as well (3,000,000 consumptions;
//            generated once: 3.8 GB, about twenty minutes)

#include "runshop.h"
#include "suite.h"

#include "mainschema.h"

#include "shared/data/state/appstate.h"
#include "shared/data/sessions/database.h"
#include "shared/data/sessions/serveraddress.h"
#include "shared/ui/appsetup.h"
#include "support/twocores.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QSysInfo>
#include <QThread>

#include <cstdio>
#include <cstring>
#include <optional>

int Suite::runsFor(double typicalMs) const
{
    if (runs <= 1)
        return 1;
    // About a second of quick work; never fewer than asked for.
    return qMax(runs, qMin(500, int(1000 / qMax(typicalMs, 0.001))));
}

QString Suite::judge(const Bench::Target &target, double program, double rawMs)
{
    const QString verdict = target.verdict(program, rawMs);
    if (verdict == QLatin1String("met"))
        ++met;
    else if (target.kind != Bench::Target::None)
        ++missed;
    return verdict;
}

QString Suite::judged(bool met)
{
    ++(met ? this->met : missed);
    return met ? QStringLiteral("met") : QStringLiteral("**missed**");
}

void Suite::failSection(Bench::Table table, const QString &what, const QString &operation)
{
    progress(what);
    table.add({operation, QStringLiteral("failed")});
    tables << table;
    ++missed;
}

void Suite::progress(const QString &what) const
{
    std::fprintf(stderr, "  %s\n", qPrintable(what));
}

void Suite::startProbe(QProcess &process, const QStringList &args, const QString &folder) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CLCRM_HOME"), folder.isEmpty() ? home : folder);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(executable, args);
}

QHash<QByteArray, double> Suite::runProbe(const QStringList &args, int timeoutMs, const QString &home) const
{
    QProcess process;
    startProbe(process, args, home);
    process.waitForFinished(timeoutMs);
    QHash<QByteArray, double> values;
    for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
        const qsizetype space = line.indexOf(' ');
        if (space > 0)
            values.insert(line.left(space), line.mid(space + 1).toDouble());
    }
    return values;
}

QString Suite::serverName(const Shop::Size &size)
{
    return QStringLiteral("clhy_bench_%1_%2").arg(size.name).arg(QCoreApplication::applicationPid());
}

void Suite::keepSettingsIn(const QString &folder)
{
    for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, folder);
}

namespace {

QString cpuName()
{
    QFile cpu(QStringLiteral("/proc/cpuinfo"));
    if (cpu.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : cpu.readAll().split('\n')) {
            if (line.startsWith("model name"))
                return QString::fromUtf8(line.mid(line.indexOf(':') + 1).trimmed());
        }
    }
    return QSysInfo::currentCpuArchitecture();
}

// Exit code of a run skipped for want of a server (ctest's SKIP_RETURN_CODE).
constexpr int skipped = 77;

int usage()
{
    std::fprintf(stderr, "usage: clhy_bench [--size full|small|tenfold] [--runs N] [--data FOLDER] [--only SECTION,...] "
                         "[--server [ADDRESS]] [--tenfold]\n"
                         "sections: lists, sorts, columns, searches, writes, growth, analyses, backup, start, calls, "
                         "reports, namesearch, memory (on a server: lists, sorts, columns, searches, writes, growth, "
                         "counters, waits, start, reports, namesearch, memory)\n");
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    // A probe's settings stay in the run's home, as the run's own do; a
    // window's probe runs as a shop's counter does, on two cores (the
    // counters of a shop are machines of their own).
    if (argc > 1 && std::strncmp(argv[1], "--probe-", 8) == 0) {
        Suite::keepSettingsIn(QDir(qEnvironmentVariable("CLCRM_HOME")).filePath(QStringLiteral("probe-settings")));
        if (std::strcmp(argv[1], "--probe-counter") != 0 && !TwoCores::pin())
            std::fprintf(stderr, "the probe could not be kept to two cores\n");
    }
    if (argc > 1 && std::strcmp(argv[1], "--probe-program") == 0)
        return StartProbe::program(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--probe-bare") == 0)
        return StartProbe::bare(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--probe-first-start") == 0)
        return StartProbe::firstStart(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--probe-window-day") == 0)
        return WindowDayProbe::run(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--probe-counter") == 0)
        return CounterProbe::run(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--probe-wait") == 0)
        return WaitProbe::run(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--probe-callburst") == 0)
        return CallBurstProbe::run(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--probe-columns") == 0)
        return ColumnsProbe::run(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--probe-reports") == 0)
        return ReportsProbe::run(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--probe-namesearch") == 0)
        return NameSearchProbe::run(argc, argv);

    QCoreApplication app(argc, argv);
    // Dates and numbers shown as the program shows them.
    AppSetup::initialiseLocale();
    Suite suite;
    suite.size = Shop::full();
    QString data = QCoreApplication::applicationDirPath() + QStringLiteral("/../bench-data");
    QStringList only;
    std::optional<QString> server; // the maintenance database's address
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString value = i + 1 < args.size() ? args.at(i + 1) : QString();
        if (args.at(i) == QLatin1String("--size")
            && (value == QLatin1String("full") || value == QLatin1String("small") || value == QLatin1String("tenfold"))) {
            suite.size = value == QLatin1String("full") ? Shop::full()
                         : value == QLatin1String("small") ? Shop::small()
                                                           : Shop::tenfold();
            ++i;
        } else if (args.at(i) == QLatin1String("--runs") && value.toInt() > 0) {
            suite.runs = value.toInt();
            ++i;
        } else if (args.at(i) == QLatin1String("--data") && !value.isEmpty()) {
            data = value;
            ++i;
        } else if (args.at(i) == QLatin1String("--only") && !value.isEmpty()) {
            only = value.split(QLatin1Char(','));
            ++i;
        } else if (args.at(i) == QLatin1String("--tenfold")) {
            suite.tenfold = true;
        } else if (args.at(i) == QLatin1String("--server")) {
            server = qEnvironmentVariable("CLHY_TEST_POSTGRES");
            if (!value.isEmpty() && !value.startsWith(QLatin1String("--"))) {
                server = value;
                ++i;
            }
        } else {
            return usage();
        }
    }
    suite.executable = QCoreApplication::applicationFilePath();
    if (server && server->isEmpty()) {
        std::fprintf(stderr, "no PostgreSQL server: give --server an address or set CLHY_TEST_POSTGRES\n");
        return skipped;
    }
    if (server && !ServerAddress::parse(*server)) {
        std::fprintf(stderr, "not a server address: %s\n", qPrintable(*server));
        return 2;
    }
    suite.onServer = server.has_value();
    suite.server = server.value_or(QString());
    suite.data = data;
    suite.home = QDir(data).filePath(QStringLiteral("run-") + suite.size.name);
    Suite::keepSettingsIn(QDir(suite.home).filePath(QStringLiteral("settings")));

    MainSchema::install();
    const QString loadAtStart = Bench::load(Bench::loadAverage());
    QString error;
    QElapsedTimer clock;
    clock.start();
    const QString shop = Shop::ensure(data, suite.size, &error);
    if (shop.isEmpty()) {
        std::fprintf(stderr, "cannot make the shop: %s\n", qPrintable(error));
        return 1;
    }
    std::fprintf(stderr, "shop %s ready in %.1f s\n", qPrintable(shop), clock.elapsed() / 1000.0);

    RunShop run;
    if (!run.make(shop, suite.home, suite.server, Suite::serverName(suite.size), &error)) {
        std::fprintf(stderr, "cannot ready the shop: %s\n", qPrintable(error));
        return 1;
    }
    suite.database = run.file();
    qputenv("CLCRM_HOME", QFile::encodeName(suite.home));
    appState().ConnectionString = run.connection();
    clock.start();
    if (!Db::inUse(&error).isValid()) {
        std::fprintf(stderr, "cannot open the shop: %s\n", qPrintable(error));
        return 1;
    }
    std::fprintf(stderr, "opened in %.1f s\n", clock.elapsed() / 1000.0);
    suite.raw = run.raw();

    struct Section
    {
        const char *name;
        void (*run)(Suite &);
        bool whenNotAsked = true; // run when --only does not name it
    };
    const QList<Section> sections =
        suite.onServer ? QList<Section>{{"lists", Sections::lists}, {"sorts", Sections::sorts},
                                        {"columns", Sections::columns}, {"searches", Sections::searches},
                                        {"writes", Sections::saleSaves}, {"growth", Sections::growth},
                                        {"counters", Sections::counters}, {"waits", Sections::waits},
                                        {"start", Sections::start},
                                        {"reports", Sections::reportWindows}, {"namesearch", Sections::nameSearches},
                                        {"memory", Sections::memory, false}}
                       : QList<Section>{
                             {"lists", Sections::lists},       {"sorts", Sections::sorts},
                             {"columns", Sections::columns},   {"searches", Sections::searches},
                             {"writes", Sections::lookupsAndWrites}, {"growth", Sections::growth},
                             {"analyses", Sections::analyses}, {"backup", Sections::backup},
                             {"start", Sections::start},     {"calls", Sections::calls},
                             {"reports", Sections::reportWindows},
                             {"namesearch", Sections::nameSearches},
                             {"memory", Sections::memory, false},
                         };
    for (const Section &s : sections) {
        if (only.isEmpty() ? !s.whenNotAsked : !only.contains(QLatin1String(s.name)))
            continue;
        std::fprintf(stderr, "%s\n", s.name);
        s.run(suite);
    }

    const Shop::Size &z = suite.size;
    std::printf("## Benchmarks%s (%s shop)\n\n", suite.onServer ? " on a PostgreSQL server" : "", qPrintable(z.name));
    std::printf("%d members, %d consumptions with %d lines, %d recharges, %d calls, %d interactions, %d points "
                "exchanges, %d feedback, %d products; %.0f MB%s. Run on %s (%d threads; load average %s at the "
                "start, %s at the end), %s, %s, Qt %s, %d runs a slow operation.\n\n",
                z.members, z.sales, z.lines, z.recharges, z.calls, z.interactions, z.exchanges, z.feedback, z.products,
                QFile(shop).size() / 1048576.0, suite.onServer ? " as a file" : "", qPrintable(cpuName()), QThread::idealThreadCount(),
                qPrintable(loadAtStart), qPrintable(Bench::load(Bench::loadAverage())), qPrintable(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd"))), qPrintable(run.engine()),
                qVersion(), suite.runs);
    for (const Bench::Table &t : suite.tables)
        std::printf("%s", qPrintable(t.markdown()));
    std::printf("Targets met: %d, missed: %d.\n", suite.met, suite.missed);

    suite.raw = nullptr;
    Db::closeAll();
    run.remove();
    Db::closeAll();
    return 0;
}
