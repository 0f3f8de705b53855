// The program's start under the locales a shop's machine may have: Qt's own
// dialogs, the date boxes and their calendars speak Chinese and write dates
// in Chinese forms whatever the locale, while the C library and the programs
// started keep the environment as it was.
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
        QTest::addColumn<QString>("lcAll");
        QTest::addColumn<QString>("ctype"); // empty: whatever Qt makes of a locale that is not UTF-8
        QTest::newRow("C.UTF-8") << QStringList{"LANG=C.UTF-8"} << "<unset>" << "C.UTF-8";
        QTest::newRow("LC_ALL=C") << QStringList{"LC_ALL=C", "LANG=en_US.UTF-8"} << "C" << "";
        QTest::newRow("POSIX") << QStringList{"LANG=POSIX"} << "<unset>" << "";
        QTest::newRow("no locale at all") << QStringList{} << "<unset>" << "";
        QTest::newRow("en_US.UTF-8") << QStringList{"LANG=en_US.UTF-8"} << "<unset>" << "";
        QTest::newRow("de_DE.UTF-8") << QStringList{"LANG=de_DE.UTF-8"} << "<unset>" << "";
        QTest::newRow("dates alone in English") << QStringList{"LANG=C.UTF-8", "LC_TIME=en_GB.UTF-8"} << "<unset>" << "";
        QTest::newRow("everything in English") << QStringList{"LC_ALL=en_US.UTF-8"} << "en_US.UTF-8" << "";
    }
    void qtsOwnTextsAreChinese()
    {
        QFETCH(QStringList, environment);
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
        // The file dialog's dates, a date box and its calendar.
        QCOMPARE(said.value("date"), QStringLiteral("2026/12/13"));
        QCOMPARE(said.value("dateBox"), QStringLiteral("2026/12/13"));
        QCOMPARE(said.value("month"), QStringLiteral("十二月"));
        const QStringList weekdays = said.value("weekdays").split(QLatin1Char(' '));
        QCOMPARE(weekdays.size(), 7);
        for (const char *day : {"周一", "周二", "周三", "周四", "周五", "周六", "周日"})
            QVERIFY2(weekdays.contains(QString::fromUtf8(day)), qPrintable(said.value("weekdays")));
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
