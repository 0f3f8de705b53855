/*
 * Tests MemberFiles, which copies a chosen file into a per-kind folder beside the database named
 * by appState().ConnectionString, under a stored name built from the clock, and turns that name
 * back into a path or removes the copy. Each test builds a fresh TestEnvironment, points the
 * connection string into it and writes its source files through FixtureFiles before calling
 * copyIn, storedPath or removeCopy. The cases cover where a copy lands, two copies in one second,
 * failures that must leave nothing behind, and names that reach outside the folder.
 */
#include "members/memberfiles.h"

#include "shared/data/state/appstate.h"
#include "shared/data/values/clock.h"

#include "support/fixturefiles.h"
#include "support/testenvironment.h"

#include <QDir>
#include <QFile>
#include <QTest>

class TestMemberFiles : public QObject
{
    Q_OBJECT
private slots:
    // Each row gives the database, the kind, the folder expected beside that database, the source
    // and the ending; the rows expect a dot and the last three characters of the source name, so
    // "b.jpeg" gives ".peg", or the whole name when shorter, as "x/ab" gives ".ab".
    void copyLandsBesideTheDatabaseUnderAFreshName_data()
    {
        QTest::addColumn<QString>("database");
        QTest::addColumn<MemberFiles::Kind>("kind");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("ending");
        QTest::newRow("photo, local") << "clcrm/clcrm.db" << MemberFiles::Kind::Photo << "clcrm/Photo" << "pics/anna.jpg" << ".jpg";
        QTest::newRow("photo on the server's share") << "share/clcrm.db" << MemberFiles::Kind::Photo << "share/Photo"
                                                     << "pics/b.jpeg" << ".peg";
        QTest::newRow("attachment") << "clcrm/clcrm.db" << MemberFiles::Kind::Attachment << "clcrm/AttechFiles"
                                    << "docs/report.docx" << ".ocx";
        QTest::newRow("name shorter than its ending") << "clcrm/clcrm.db" << MemberFiles::Kind::Photo << "clcrm/Photo"
                                                      << "x/ab" << ".ab";
    }
    void copyLandsBesideTheDatabaseUnderAFreshName()
    {
        QFETCH(QString, database);
        QFETCH(MemberFiles::Kind, kind);
        QFETCH(QString, folder);
        QFETCH(QString, source);
        QFETCH(QString, ending);
        TestEnvironment env;
        // The pinned moment fixes the start of the name: 2026, 3, 5, 9, 7 and 2 written without
        // padding give the nine characters checked below.
        Clock::Pinned pinned(QDateTime(QDate(2026, 3, 5), QTime(9, 7, 2)));
        appState().ConnectionString = env.path(database);
        FixtureFiles::write(env.path(source), "picture bytes");
        // The folder is absent before the call, so copyIn has to make it.
        QVERIFY(!QFileInfo::exists(env.path(folder)));

        const MemberFiles::Copy copy = MemberFiles::copyIn(env.path(source), kind);

        QVERIFY2(copy.error.isEmpty(), qPrintable(copy.error));
        QVERIFY(copy.storedName.startsWith(QLatin1String("202635972")));
        QVERIFY(copy.storedName.endsWith(ending));
        // Nine characters of time and five more come before the ending, so ".jpg" gives a name of
        // 18 characters.
        QCOMPARE(copy.storedName.size(), 14 + ending.size());
        QVERIFY(!copy.storedName.contains(QLatin1Char('/')));
        QCOMPARE(FixtureFiles::contentOf(env.path(folder + QLatin1Char('/') + copy.storedName)), QByteArray("picture bytes"));
        // The source is copied, not moved.
        QVERIFY(QFile::exists(env.path(source)));
        // storedPath maps the stored name back to the file just written.
        QCOMPARE(MemberFiles::storedPath(copy.storedName, kind), env.path(folder + QLatin1Char('/') + copy.storedName));
    }

    void filesThereStayUntouched()
    {
        TestEnvironment env;
        Clock::Pinned pinned(QDateTime(QDate(2026, 3, 5), QTime(9, 7, 2)));
        appState().ConnectionString = env.path(QStringLiteral("clcrm/clcrm.db"));
        const QString photos = env.path(QStringLiteral("clcrm/Photo"));
        FixtureFiles::write(photos + QStringLiteral("/older.jpg"), "older");
        FixtureFiles::write(env.path(QStringLiteral("pics/a.jpg")), "new");

        // The same file twice in one second: two copies, nothing replaced.
        QSet<QString> names;
        // Both copies fall in the same pinned second, so the time part alone cannot tell them
        // apart.
        for (int i = 0; i < 2; ++i) {
            const MemberFiles::Copy copy = MemberFiles::copyIn(env.path(QStringLiteral("pics/a.jpg")), MemberFiles::Kind::Photo);
            QVERIFY2(!copy.storedName.isEmpty(), qPrintable(copy.error));
            names.insert(copy.storedName);
        }
        QCOMPARE(names.size(), 2);
        QCOMPARE(FixtureFiles::contentOf(photos + QStringLiteral("/older.jpg")), QByteArray("older"));
        // The older file and the two new copies.
        QCOMPARE(QDir(photos).entryList(QDir::Files).size(), 3);
    }

    // The error must name the missing file, the folder given as source, or the folder that could
    // not be made.
    void failedCopyStoresNoName_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("photoFolderIsAFile");
        QTest::addColumn<QString>("said");
        QTest::newRow("missing source") << "pics/gone.jpg" << false << "gone.jpg";
        QTest::newRow("a folder as source") << "pics" << false << "pics";
        QTest::newRow("folder cannot be made") << "pics/a.jpg" << true << "Photo";
    }
    void failedCopyStoresNoName()
    {
        QFETCH(QString, source);
        QFETCH(bool, photoFolderIsAFile);
        QFETCH(QString, said);
        TestEnvironment env;
        appState().ConnectionString = env.path(QStringLiteral("clcrm/clcrm.db"));
        FixtureFiles::write(env.path(QStringLiteral("pics/a.jpg")), "a");
        // A plain file at clcrm/Photo keeps the folder from being made.
        if (photoFolderIsAFile)
            FixtureFiles::write(env.path(QStringLiteral("clcrm/Photo")), "in the way");

        const MemberFiles::Copy copy = MemberFiles::copyIn(env.path(source), MemberFiles::Kind::Photo);

        QVERIFY(copy.storedName.isEmpty());
        QVERIFY2(copy.error.contains(said), qPrintable(copy.error));
        // Either there is no Photo folder or it is empty, so no failure leaves a partial copy.
        QVERIFY(!QFileInfo(env.path(QStringLiteral("clcrm/Photo"))).isDir()
                || QDir(env.path(QStringLiteral("clcrm/Photo"))).isEmpty());
    }

    // Only the first row is a bare name inside the attachment folder; the empty name and names
    // with "../", a sub-folder or a backslash must give no path.
    void onlyPlainNamesInsideTheFolderAreFoundOrRemoved_data()
    {
        QTest::addColumn<QString>("storedName");
        QTest::addColumn<bool>("inFolder");
        QTest::newRow("stored name") << "2026359721234.doc" << true;
        QTest::newRow("none") << "" << false;
        QTest::newRow("the database beside") << "../clcrm.db" << false;
        QTest::newRow("sub-folder") << "x/y.doc" << false;
        QTest::newRow("backslash") << "..\\clcrm.db" << false;
    }
    void onlyPlainNamesInsideTheFolderAreFoundOrRemoved()
    {
        QFETCH(QString, storedName);
        QFETCH(bool, inFolder);
        TestEnvironment env;
        env.useLocalDatabase();
        const QString attachments = env.path(QStringLiteral("clcrm/AttechFiles"));
        FixtureFiles::write(attachments + QStringLiteral("/2026359721234.doc"), "doc");

        QCOMPARE(MemberFiles::storedPath(storedName, MemberFiles::Kind::Attachment),
                 inFolder ? attachments + QLatin1Char('/') + storedName : QString());

        // removeCopy runs for every row and must delete only a file that a bare name points at,
        // never the database beside the folder.
        MemberFiles::removeCopy(storedName, MemberFiles::Kind::Attachment);
        QVERIFY(QFile::exists(env.path(QStringLiteral("clcrm/clcrm.db"))));
        QCOMPARE(QFile::exists(attachments + QStringLiteral("/2026359721234.doc")), !inFolder);
    }
};

// No widgets are used, so no GUI application is started.
QTEST_GUILESS_MAIN(TestMemberFiles)
#include "tst_memberfiles.moc"
