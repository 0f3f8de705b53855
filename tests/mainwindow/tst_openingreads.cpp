// Every window the menus, the tree and the other windows open reads what it
// shows by one road: opened while the database cannot be read (a damaged
// file, a server that takes no session while it restarts), it says so once
// with its save buttons off, or it stores nothing it did not read. Chosen
// again once the database answers, it reads again. The windows are those
// the subsystems declare to the main window (their openers), each tried
// with the record of every kind handed over.

#include "openers.h"

#include "shared/data/state/appstate.h"
#include "shared/data/sessions/database.h"
#include "shared/data/sessions/serveraddress.h"
#include "shared/ui/openingreads.h"
#include "shared/ui/windowregistry.h"

#include "support/formdriver.h"
#include "support/messagerecorder.h"
#include "support/testengines.h"
#include "support/testenvironment.h"
#include "support/testserver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMap>
#include <QPointer>
#include <QTest>

namespace {

// The database in use cannot be read while one lives: a file's header is
// damaged, a server's database takes no session (and ended those it had).
class Unreadable
{
public:
    explicit Unreadable(const Db::Connection &db)
        : m_db(db)
    {
        if (db.engine() == Dialect::Engine::Postgres) {
            m_database = ServerAddress::parse(db.location())->database;
            QVERIFY(TestServer::closeToSessions(m_database));
            return;
        }
        QFile file(db.databaseName());
        QVERIFY(file.open(QIODevice::ReadWrite));
        m_header = file.read(100);
        QVERIFY(file.seek(0));
        QCOMPARE(file.write(QByteArray(m_header.size(), 'x')), m_header.size());
    }
    ~Unreadable()
    {
        if (!m_database.isEmpty()) {
            TestServer::openToSessions(m_database);
            return;
        }
        QFile file(m_db.databaseName());
        if (file.open(QIODevice::ReadWrite))
            file.write(m_header);
    }

private:
    Db::Connection m_db;
    QString m_database;
    QByteArray m_header;
};

// The windows on screen or loaded: those made through the registry.
QList<QWidget *> windows()
{
    QList<QWidget *> out;
    const auto widgets = QApplication::topLevelWidgets();
    for (QWidget *w : widgets) {
        if (dynamic_cast<OpeningReads::Window *>(w) && w->testAttribute(Qt::WA_DeleteOnClose))
            out << w;
    }
    return out;
}

void closeAll(const QList<QWidget *> &windows)
{
    for (QWidget *w : windows) {
        if (w->testAttribute(Qt::WA_DeleteOnClose))
            w->close();
    }
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Every row of every table, as text: what a save could change.
QStringList content(const Db::Connection &db)
{
    QStringList rows;
    const QStringList tables = db.tables();
    for (const QString &table : tables) {
        Db::Query q(db);
        if (!q.exec(QStringLiteral("select * from %1").arg(Dialect::name(table))))
            return {QStringLiteral("unreadable: ") + table};
        while (q.next()) {
            QStringList cells;
            for (int c = 0; c < q.record().count(); ++c)
                cells << q.value(c).toString();
            rows << table + QLatin1Char(':') + cells.join(QLatin1Char('|'));
        }
    }
    rows.sort();
    return rows;
}

int readFailuresSaid(const MessageRecorder &messages)
{
    int said = 0;
    for (const Messages::Box &box : messages.shown())
        said += box.text.startsWith(QStringLiteral("读取数据失败：")) ? 1 : 0;
    return said;
}

} // namespace

class TestOpeningReads : public QObject
{
    Q_OBJECT

    // What each window did at an opening that could not read: the list the
    // closing note names.
    QMap<QString, bool> readsAtOpening;

private slots:
    void initTestCase_data() { TestEngines::addRows(); }

    void cleanupTestCase()
    {
        QStringList reads, readsNothing;
        for (auto it = readsAtOpening.cbegin(); it != readsAtOpening.cend(); ++it)
            (it.value() ? reads : readsNothing) << it.key();
        qInfo("windows that read at opening: %s", qPrintable(reads.join(QStringLiteral(", "))));
        qInfo("windows that read nothing of the shop's database at opening: %s",
              qPrintable(readsNothing.join(QStringLiteral(", "))));
    }

    void everyWindowSaysSoOrStoresNothingItDidNotRead_data()
    {
        QTest::addColumn<QString>("command");
        for (const Opener &o : ProgramOpeners::all()) {
            if (o.when == Opener::When::Command)
                QTest::newRow(qPrintable(o.command)) << o.command;
        }
    }
    void everyWindowSaysSoOrStoresNothingItDidNotRead()
    {
        QFETCH(QString, command);
        if (TestEngines::skipUnavailable())
            return;
        TestEnvironment env;
        const Db::Connection db = env.useDatabase(TestEngines::current());
        // One record of each kind a window may be handed, each the first of
        // its table, and settings of the shop's own, none as a window
        // shows them before it read them.
        for (const char *sql : {"update setJiFen set isJiFen = '0', JFDW = '25', CCK = '消费时积分'",
                                "update DriveInfo set KH_name = '小店', KH_tel = '12345', des1 = '谢谢', Sys_alert = '1',"
                                " SRtx = '1', SRday = '5', HYTX = '1', HYJE = '55', OutLine = '9', RecordFlag = '1', DelRecDay = '60'",
                                "insert into company (HY_NO, HY_XM, HY_KLX) values ('1001', '张三', '储值卡')",
                                "insert into sales (companyid, Sal_NO, indexflag) values (1, 'XF1', 'k1')",
                                "insert into SalesMX (indexflag, productname, num) values ('k1', '茶', 1)",
                                "insert into KH_ACT (companyid, ActionType) values (1, '拜访')",
                                "insert into chance (companyid, chance_title) values (1, '兑换')",
                                "insert into service (companyid, service_type) values (1, '投诉')",
                                "insert into charge (companyid, chr_JE) values (1, 100)",
                                "insert into CL_Cidlist (CallerID, Contant) values ('13800000000', '来电')",
                                "insert into product (product, dw) values ('茶', '杯')",
                                "insert into GYS (GYS_BH, GYS_MC) values ('G1', '甲')"})
            QVERIFY2(Db::run(db, {QLatin1String(sql), {}}), sql);
        TestEnvironment::loginAsAdministrator();

        for (const RecordKind kind : {RecordKind::None, RecordKind::Member, RecordKind::Interaction, RecordKind::PointsExchange,
                                      RecordKind::Sale, RecordKind::Feedback, RecordKind::Recharge, RecordKind::Call}) {
            const QList<QWidget *> before = windows();
            appState().CurrentRecordId = {kind, 1};
            env.messages().clear();
            QList<QPointer<QWidget>> opened;
            {
                Unreadable unreadable(db);
                Openers::run(command);
                for (QWidget *w : windows()) {
                    if (!before.contains(w))
                        opened << w;
                }
            }
            int failed = 0;
            for (QWidget *w : std::as_const(opened)) {
                const QString name = QString::fromLatin1(w->metaObject()->className());
                auto *declared = dynamic_cast<OpeningReads::Window *>(w);
                const bool readFailed = OpeningReads::failed(w);
                readsAtOpening[name] = readsAtOpening.value(name) || readFailed;
                if (readFailed) {
                    // Said, and nothing to store with.
                    ++failed;
                    for (const QWidget *button : declared->saveButtons())
                        QVERIFY2(!button->isEnabled(), qPrintable(name + QLatin1Char(' ') + button->objectName()));
                    continue;
                }
                // It read nothing it could have saved over: its saves store
                // nothing now that the database answers again.
                const QStringList stored = content(db);
                for (QWidget *button : declared->saveButtons()) {
                    if (auto *b = qobject_cast<QAbstractButton *>(button); b && b->isEnabled() && w->isVisible())
                        b->click();
                }
                QCOMPARE(content(db), stored);
            }
            // Each window that could not read said so once; none said it
            // by another road (a printout that opens no window says it alone).
            const int said = readFailuresSaid(env.messages());
            if (opened.isEmpty())
                QVERIFY2(said <= 1, qPrintable(env.messages().texts().join(QLatin1Char('\n'))));
            else
                QVERIFY2(said == failed, qPrintable(command + QLatin1Char('\n') + env.messages().texts().join(QLatin1Char('\n'))));
            QList<QWidget *> made;
            for (QWidget *w : windows()) {
                if (!before.contains(w))
                    made << w;
            }
            env.messages().clear();
            closeAll(made);
        }
        Kit::closeAllWindows();
    }

    // A settings window opened while the server restarts (or the file could
    // not be read) shows none of the shop's settings and saves none of its
    // own; chosen again once the database answers, it reads them.
    void chosenAgainItReadsAgain_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("update"); // the shop's own setting
        QTest::addColumn<QString>("box");    // where the window shows it
        QTest::addColumn<QString>("stored");
        QTest::newRow("积分规则设置") << "mnuFileFind" << "update setJiFen set JFDW = '25'" << "Text1" << "25";
        QTest::newRow("打印设置") << "mnuPrint" << "update DriveInfo set KH_name = '小店'" << "kh_name" << "小店";
        QTest::newRow("提醒设置") << "mnuTX" << "update DriveInfo set HYJE = '55'" << "Text2" << "55";
        QTest::newRow("录音及外线设置") << "mnuother" << "update DriveInfo set OutLine = '9'" << "Text1" << "9";
    }
    void chosenAgainItReadsAgain()
    {
        QFETCH(QString, command);
        QFETCH(QString, update);
        QFETCH(QString, box);
        QFETCH(QString, stored);
        if (TestEngines::skipUnavailable())
            return;
        TestEnvironment env;
        const Db::Connection db = env.useDatabase(TestEngines::current());
        QVERIFY(Db::run(db, {update, {}}));
        TestEnvironment::loginAsAdministrator();
        const auto shown = [] {
            const QList<QWidget *> open = windows();
            return open.isEmpty() ? nullptr : open.constLast();
        };

        {
            Unreadable unreadable(db);
            QVERIFY(Openers::run(command));
        }
        QPointer<QWidget> first = shown();
        QVERIFY(first);
        QVERIFY(OpeningReads::failed(first));
        QVERIFY(Kit::textOf(first, box) != stored);
        const auto *declared = dynamic_cast<OpeningReads::Window *>(first.data());
        QVERIFY(!declared->saveButtons().isEmpty());
        QVERIFY(!declared->saveButtons().constFirst()->isEnabled());
        QCOMPARE(readFailuresSaid(env.messages()), 1);

        env.messages().clear();
        QVERIFY(Openers::run(command));
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!first); // made anew
        QWidget *again = shown();
        QVERIFY(again);
        QVERIFY(!OpeningReads::failed(again));
        QCOMPARE(Kit::textOf(again, box), stored);
        QVERIFY(dynamic_cast<OpeningReads::Window *>(again)->saveButtons().constFirst()->isEnabled());
        QVERIFY(env.messages().shown().isEmpty());
        Kit::closeAllWindows();
    }
};

QTEST_MAIN(TestOpeningReads)
#include "tst_openingreads.moc"
