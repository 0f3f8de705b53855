// The program's start under the locales a shop's machine may have: Qt's own
// dialogs speak Chinese whatever the locale, and on a machine left on the C
// locale write their dates in Chinese forms too, while the C library and
// the programs started keep the environment as it was.
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

class TestAppSetup : public QObject
{
    Q_OBJECT

private slots:
    void qtsOwnTextsAreChinese_data()
    {
        QTest::addColumn<QStringList>("environment"); // NAME=value; the locale variables not named are unset
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("lcAll");
        QTest::addColumn<QString>("ctype"); // empty: whatever Qt makes of a locale that is not UTF-8
        QTest::newRow("C.UTF-8") << QStringList{"LANG=C.UTF-8"} << "2026/12/13" << "<unset>" << "C.UTF-8";
        QTest::newRow("LC_ALL=C") << QStringList{"LC_ALL=C", "LANG=en_US.UTF-8"} << "2026/12/13" << "C" << "";
        QTest::newRow("POSIX") << QStringList{"LANG=POSIX"} << "2026/12/13" << "<unset>" << "";
        QTest::newRow("no locale at all") << QStringList{} << "2026/12/13" << "<unset>" << "";
        // The machine's own forms stay; only the texts are Chinese.
        QTest::newRow("en_US.UTF-8") << QStringList{"LANG=en_US.UTF-8"} << "12/13/26" << "<unset>" << "";
        QTest::newRow("de_DE.UTF-8") << QStringList{"LANG=de_DE.UTF-8"} << "13.12.26" << "<unset>" << "";
        QTest::newRow("dates alone in English") << QStringList{"LANG=C.UTF-8", "LC_TIME=en_GB.UTF-8"} << "13/12/2026"
                                                << "<unset>" << "";
    }
    void qtsOwnTextsAreChinese()
    {
        QFETCH(QStringList, environment);
        QFETCH(QString, date);
        QFETCH(QString, lcAll);
        QFETCH(QString, ctype);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString &name : env.keys()) {
            if (name.startsWith(QLatin1String("LC_")) || name == QLatin1String("LANG") || name == QLatin1String("LANGUAGE"))
                env.remove(name);
        }
        for (const QString &setting : environment)
            env.insert(setting.section(QLatin1Char('='), 0, 0), setting.section(QLatin1Char('='), 1));
        QProcess probe;
        probe.setProcessEnvironment(env);
        probe.start(QStringLiteral(APPSETUP_PROBE), {});
        QVERIFY(probe.waitForFinished(30000));
        QCOMPARE(probe.exitCode(), 0);
        QMap<QString, QString> said;
        for (const QString &line : QString::fromUtf8(probe.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            said.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));

        QCOMPARE(said.value("folder"), QStringLiteral("文件夹"));
        QCOMPARE(said.value("lookIn"), QStringLiteral("查找范围："));
        QCOMPARE(said.value("print"), QStringLiteral("打印"));
        QCOMPARE(said.value("date"), date);
        QCOMPARE(said.value("LC_ALL"), lcAll);
        // The C library keeps what the environment says (a locale this
        // machine has not generated falls back to C; either way not zh_CN).
        if (!ctype.isEmpty())
            QCOMPARE(said.value("ctype"), ctype);
        QVERIFY(!said.value("ctype").startsWith(QLatin1String("zh")));
    }
};

QTEST_GUILESS_MAIN(TestAppSetup)
#include "tst_appsetup.moc"
