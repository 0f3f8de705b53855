// The first start of a shop made by an earlier version, which lacks this
// version's indexes: the start builds them over every row (minutes in a
// large shop) off the window thread, and shows at once a window saying what
// it does and how far it is, painted while the build runs; a second start
// meanwhile says that the shop is being prepared and waits, then logs in as
// ever, without building anything again. On a file and on a server.
#include "login/frmlogin.h"

#include "shared/data/state/appstate.h"
#include "shared/data/sessions/database.h"
#include "shared/data/schema/drivesettings.h"
#include "shared/data/schema/shoppreparation.h"
#include "shared/data/names/textmatch.h"
#include "shared/ui/preparationwindow.h"
#include "shared/ui/windowregistry.h"

#include "support/preparationpaints.h"
#include "support/testengines.h"
#include "support/testenvironment.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <condition_variable>
#include <mutex>

namespace {

// The program's own runner, its build held after its first step (the
// indexes counted, none made yet) until the test lets it go: a build as
// long as the test needs, as a large shop's is.
class HeldBuild final : public ShopPreparation::Runner
{
public:
    explicit HeldBuild(ShopPreparation::Runner *program)
        : m_program(program)
    {
    }
    void run(const QString &where, const std::function<void(const Schema::Progress &)> &work) override
    {
        m_program->run(where, [&](const Schema::Progress &progress) {
            work([&](const Schema::BuildProgress &step) {
                progress(step);
                if (step.othersTurn || step.total == 0 || step.done > 0)
                    return;
                std::unique_lock<std::mutex> lock(m_mutex);
                m_ended.wait(lock, [this] { return m_released; });
            });
        });
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_released = true;
        m_ended.notify_all();
    }

private:
    ShopPreparation::Runner *m_program;
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_released = false;
};

// Every index the program's tables declare, dropped: the shop as a version
// without them left it. How many.
int dropDeclaredIndexes(const Db::Connection &db)
{
    int dropped = 0;
    for (const TableDef &table : Schema::mainTables()) {
        for (const IndexDef &index : table.indexes) {
            const Dialect &sql = Dialect::of(db);
            const QStringList drops = index.substrings ? sql.dropSubstringIndexSql(index.name, table.name)
                                                       : QStringList{QStringLiteral("DROP INDEX %1").arg(sql.declared(index.name))};
            for (const QString &drop : drops) {
                if (!Db::run(db, {drop, {}}))
                    return -1;
            }
            ++dropped;
        }
    }
    return dropped;
}

int declaredIndexesMade(const Db::Connection &db)
{
    const bool server = db.engine() == Dialect::Engine::Postgres;
    int made = 0;
    for (const TableDef &table : Schema::mainTables()) {
        for (const IndexDef &index : table.indexes) {
            const auto found = Db::scalar(db, {server ? QStringLiteral("select count(*) from pg_indexes where indexname = lower(?)")
                                                      : QStringLiteral("select count(*) from sqlite_master where name = ?"),
                                               {index.name}});
            made += found ? found->toInt() : 0;
        }
    }
    return made;
}

QString othersPrepare()
{
    return QStringLiteral("本机或另一台收银机上的程序正在整理这个数据库，请稍候…");
}

} // namespace

class TestFirstStart : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestEngines::addRows(); }
    void init() { TestEngines::skipUnavailable(); }

    void aFirstStartShowsItsWindowAndASecondStartIsTold()
    {
        TestEnvironment env;
        Db::Connection db = env.useDatabase(TestEngines::current());
        QVERIFY(db.isValid());
        const int dropped = dropDeclaredIndexes(db);
        QVERIFY(dropped > 0);
        if (TestEngines::onServer()) {
            // This machine is a workstation of that server.
            QVERIFY(DriveInfo::write(Db::local(), {{QStringLiteral("WorkModel"), QStringLiteral("1")},
                                                   {QStringLiteral("WorkPath"), appState().ConnectionString}}));
        }
        db = Db::Connection();
        Db::closeAll();

        PreparationWindow::install();
        HeldBuild held(ShopPreparation::installedRunner());
        ShopPreparation::install(&held);
        const auto uninstall = qScopeGuard([] { ShopPreparation::install(nullptr); });
        PreparationPaints paints;

        // The second start, as Cl_HY starts on this machine.
        QProcess second;
        QProcessEnvironment started = QProcessEnvironment::systemEnvironment();
        started.insert(QStringLiteral("XDG_CONFIG_HOME"), env.path(QStringLiteral("config")));
        second.setProcessEnvironment(started);
        second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const auto ended = qScopeGuard([&] {
            second.kill();
            second.waitForFinished();
        });
        QStringList secondSaid;
        const auto readSecond = [&] {
            while (second.canReadLine())
                secondSaid << QString::fromUtf8(second.readLine().trimmed());
        };

        // While the first start builds (held), its window: then the second start.
        QString firstSaid;
        int paintedWhileHeld = 0;
        QElapsedTimer took;
        took.start();
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            PreparationWindow *w = PreparationPaints::shown();
            if (firstSaid.isEmpty() && w && paints.count > 0 && w->said().contains(QStringLiteral("建立索引"))) {
                firstSaid = w->said();
                paintedWhileHeld = paints.count;
                second.start(QStringLiteral(START_PROBE), {});
            }
            readSecond();
            // Once the second has said what it does, or a generous while.
            if (secondSaid.filter(QStringLiteral("preparing ")).contains(QStringLiteral("preparing ") + othersPrepare())
                || took.elapsed() > 120000)
                held.release();
        });
        watch.start(20);
        WindowRegistry::open<frmLogin>();
        watch.stop();

        QCOMPARE(firstSaid, QStringLiteral("正在整理数据库：建立索引 1/%1…").arg(dropped));
        QVERIFY(paintedWhileHeld > 0);
        QVERIFY(!PreparationPaints::shown());
        auto *login = WindowRegistry::find<frmLogin>();
        QVERIFY(login);
        QCOMPARE(login->findChild<QComboBox *>(QStringLiteral("text1"))->currentText(), QStringLiteral("system"));
        QCOMPARE(declaredIndexesMade(Db::inUse()), dropped);

        // The second start was told, then logged in as ever; it built nothing.
        QTRY_VERIFY_WITH_TIMEOUT((readSecond(), !secondSaid.filter(QStringLiteral("login ")).isEmpty()), 60000);
        QVERIFY2(secondSaid.contains(QStringLiteral("preparing ") + othersPrepare()), qPrintable(secondSaid.join(QLatin1Char('|'))));
        QVERIFY2(secondSaid.filter(QStringLiteral("建立索引")).isEmpty(), qPrintable(secondSaid.join(QLatin1Char('|'))));
        QCOMPARE(secondSaid.last(), QStringLiteral("login 1"));
    }

    // A shop of a version without the index of the members' names'
    // substrings gets it at its first start, holding the members it has
    // (a search through it finds them); the start after builds nothing.
    void anExistingShopGetsTheIndexOfNames()
    {
        TestEnvironment env;
        Db::Connection db = env.useDatabase(TestEngines::current());
        QVERIFY(db.isValid());
        for (const char *name : {"张三丰", "李四", "ＺＨＡＮＧ三丰"})
            QVERIFY(Db::run(db, {QStringLiteral("insert into company (HY_XM) values (?)"), {QString::fromUtf8(name)}}));
        const IndexDef *index = Schema::substringIndexOf(QStringLiteral("company"), QStringLiteral("HY_XM"));
        QVERIFY(index);
        for (const QString &drop : Dialect::of(db).dropSubstringIndexSql(index->name, QStringLiteral("company")))
            QVERIFY(Db::run(db, {drop, {}}));
        const auto made = [](const Db::Connection &on, const QString &name) {
            const bool server = on.engine() == Dialect::Engine::Postgres;
            return Db::scalar(on, {server ? QStringLiteral("select count(*) from pg_indexes where indexname = lower(?)")
                                          : QStringLiteral("select count(*) from sqlite_master where name = ?"),
                                   {name}})
                .value_or(-1)
                .toInt();
        };
        QCOMPARE(made(db, index->name), 0);
        QCOMPARE(Schema::indexBuildsDue(db, Schema::mainTables()), std::optional<int>(1));
        db = Db::Connection();
        Db::closeAll();

        // The first start.
        db = Db::inUse();
        QVERIFY(db.isValid());
        QCOMPARE(made(db, index->name), 1);
        QCOMPARE(Schema::indexBuildsDue(db, Schema::mainTables()), std::optional<int>(0));
        const TextMatch::Found found =
            TextMatch::search(Dialect::of(db), QStringLiteral("company"), QStringLiteral("HY_XM"), QStringLiteral("三丰"));
        QCOMPARE(found.finds, found.tests); // two characters: every name read
        const TextMatch::Found through =
            TextMatch::search(Dialect::of(db), QStringLiteral("company"), QStringLiteral("HY_XM"), QStringLiteral("张三丰"));
        QVERIFY(through.finds != through.tests);
        QCOMPARE(Db::scalar(db, BoundSql{QStringLiteral("select count(*) from company where "), {}} + through.finds)
                     .value_or(-1)
                     .toInt(),
                 1);
        QCOMPARE(Db::scalar(db, BoundSql{QStringLiteral("select count(*) from company where "), {}}
                                    + TextMatch::search(Dialect::of(db), QStringLiteral("company"), QStringLiteral("HY_XM"),
                                                        QStringLiteral("zhang三丰"))
                                          .finds)
                     .value_or(-1)
                     .toInt(),
                 1);
    }
};

QTEST_MAIN(TestFirstStart)
#include "tst_firststart.moc"
