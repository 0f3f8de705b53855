/*
 * Tests TimeStampKey and StoredFileName under a pinned clock: the key is the time's fields without
 * leading zeros followed by five random digits, and a callback that reports a key as taken makes
 * it draw again. A stored file name keeps its source's last three characters and never reuses a
 * file already in the folder.
 */
#include "shared/data/values/clock.h"
#include "shared/data/saves/timestampkey.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestTimeStampKey : public QObject
{
    Q_OBJECT
private slots:
    void digitsWithoutLeadingZerosThenFiveRandom()
    {
        Clock::Pinned pinned(QDateTime(QDate(2026, 3, 5), QTime(9, 7, 2)));
        const QString key = TimeStampKey();
        // 2026, 3, 5, 9, 7, 2 run together give "202635972", nine digits; five random ones make
        // 14.
        QVERIFY(key.startsWith(QLatin1String("202635972")));
        const int random = key.mid(9).toInt();
        QVERIFY(random >= 10000 && random <= 99999);
        QCOMPARE(key.size(), 14);
    }

    void takenKeysAreDrawnAgain()
    {
        QStringList asked;
        int refusals = 3;
        const QString key = TimeStampKey([&](const QString &k) {
            asked << k;
            // Returns true, meaning taken, for the first three keys, so the fourth is kept.
            return refusals-- > 0;
        });
        QCOMPARE(asked.size(), 4);
        QCOMPARE(asked.last(), key);
    }

    void storedNameKeepsLastThreeCharactersAndAvoidsExistingFiles()
    {
        QTemporaryDir dir;
        Clock::Pinned pinned(QDateTime(QDate(2026, 3, 5), QTime(9, 7, 2)));
        // "b.jpeg" keeps "peg", and the stored name's dot comes before it; "x.ai" keeps ".ai",
        // hence "..ai".
        QCOMPARE(StoredFileName(QStringLiteral("/a/b.jpeg"), dir.path()).right(4), QStringLiteral(".peg"));
        QCOMPARE(StoredFileName(QStringLiteral("/a/x.ai"), dir.path()).right(4), QStringLiteral("..ai"));
        // Fill the folder with names until a clash is likely, and check none is reused.
        QSet<QString> names;
        // Each file is created before the next name is asked for, so every later name must avoid
        // it.
        for (int i = 0; i < 300; ++i) {
            const QString name = StoredFileName(QStringLiteral("/a/report.doc"), dir.path());
            QVERIFY(!QFile::exists(QDir(dir.path()).filePath(name)));
            QFile f(QDir(dir.path()).filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            names.insert(name);
        }
        QCOMPARE(names.size(), 300);
    }
};

QTEST_GUILESS_MAIN(TestTimeStampKey)
#include "tst_timestampkey.moc"
