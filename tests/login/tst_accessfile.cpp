/*
 * Tests AccessFile::open and the tables it gives on the Jet 3 and Jet 4 fixture databases: table
 * names, columns, row counts and typed values, tables that are missing, files that are not
 * databases or are cut short (open returns null), and a source file whose bytes are unchanged
 * after reading. Every test works on a copy in a QTemporaryDir, which is removed when the test
 * ends.
 */
#include "login/accessfile.h"

#include "support/fixturefiles.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A fixture copied into a temporary folder, since the files beside the
// sources must never be opened by a test in place.
QString copyOf(const QTemporaryDir &dir, const QString &name)
{
    const QString target = dir.filePath(name);
    QFile::copy(FixtureFiles::source(QStringLiteral("tests/fixtures/access/") + name), target);
    // The copy is made readable and writable by its owner, whatever permissions the fixture has.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

// Calls next until it returns false; the one values list is filled again on each call and copied
// into rows.
QList<QVariantList> allRows(SourceTable &table)
{
    QList<QVariantList> rows;
    QVariantList values;
    while (table.next(values))
        rows << values;
    return rows;
}

} // namespace

class TestAccessFile : public QObject
{
    Q_OBJECT
private slots:
    void readsTableOneOfBothVersions_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("Jet 3") << "V1997-test.mdb";
        QTest::newRow("Jet 4") << "V2003-test.mdb";
    }
    void readsTableOneOfBothVersions()
    {
        QFETCH(QString, file);
        QTemporaryDir dir;
        const auto source = AccessFile::open(copyOf(dir, file));
        QVERIFY(source);
        QCOMPARE(source->tables(), (QStringList{"Table1", "Table2", "Table3", "Table4"}));

        // Asked in lower case, the table is still found, since names ignore letter case.
        const auto table = source->table(QStringLiteral("table1")); // names ignore letter case
        QVERIFY(table);
        QCOMPARE(table->columns(), (QStringList{"A", "B", "C", "D", "E", "F", "G", "H", "I"}));
        QCOMPARE(table->rowCount(), 2);
        QList<QVariantList> rows = allRows(*table);
        QCOMPARE(rows.size(), 2);
        // The two files keep their rows in different orders.
        std::sort(rows.begin(), rows.end(), [](const QVariantList &a, const QVariantList &b) {
            return a.at(0).toString() < b.at(0).toString();
        });
        const QVariantList &full = rows.at(1);
        QCOMPARE(full.at(0), QVariant(QStringLiteral("abcdefg")));
        QCOMPARE(full.at(1), QVariant(QStringLiteral("hijklmnop")));
        // Integer columns of every size come back as qlonglong.
        QCOMPARE(full.at(2), QVariant(qlonglong(2)));
        QCOMPARE(full.at(3), QVariant(qlonglong(222)));
        QCOMPARE(full.at(4), QVariant(qlonglong(333333333)));
        QCOMPARE(full.at(5).typeId(), QMetaType::Double);
        QCOMPARE(full.at(5).toDouble(), 444.555);
        // Date columns come back as a QDateTime at midnight.
        QCOMPARE(full.at(6), QVariant(QDateTime(QDate(1974, 9, 21), QTime(0, 0))));
        QCOMPARE(full.at(7).toDouble(), 3.5); // currency
        QCOMPARE(full.at(8), QVariant(true));
        const QVariantList &small = rows.at(0);
        QCOMPARE(small.at(0), QVariant(QStringLiteral("a")));
        QCOMPARE(small.at(6), QVariant(QDateTime(QDate(1981, 12, 12), QTime(0, 0))));
        QCOMPARE(small.at(7).toDouble(), 0.0);
        QCOMPARE(small.at(8), QVariant(false));
    }

    void missingTableIsNone()
    {
        QTemporaryDir dir;
        const auto source = AccessFile::open(copyOf(dir, QStringLiteral("V2003-test.mdb")));
        QVERIFY(source);
        QVERIFY(!source->table(QStringLiteral("company")));
        // An empty name finds no table.
        QVERIFY(!source->table(QString()));
        // System tables are not offered and cannot be read by name.
        QVERIFY(!source->table(QStringLiteral("MSysObjects")));
    }

    void fileThatIsNoAccessDatabase_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("text") << QByteArray("name,number\nanna,1\n");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("zeros") << QByteArray(8192, '\0');
    }
    // Plain text, an empty file and 8192 zero bytes must each make open return null.
    void fileThatIsNoAccessDatabase()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("members.mdb"));
        FixtureFiles::write(path, content);
        QVERIFY(!AccessFile::open(path));
    }

    void damagedOrMissingFile()
    {
        QTemporaryDir dir;
        QVERIFY(!AccessFile::open(dir.filePath(QStringLiteral("none.mdb"))));
        QVERIFY(!AccessFile::open(QString()));
        // The first pages of a real file, the rest cut off.
        const QString cut = dir.filePath(QStringLiteral("cut.mdb"));
        // The first 5000 bytes of a real database, written to a new file.
        FixtureFiles::write(cut, FixtureFiles::contentOf(copyOf(dir, QStringLiteral("V1997-test.mdb"))).left(5000));
        QVERIFY(!AccessFile::open(cut));
    }

    void sourceFileIsLeftUnchanged()
    {
        QTemporaryDir dir;
        const QString path = copyOf(dir, QStringLiteral("V1997-test.mdb"));
        const QByteArray before = FixtureFiles::contentOf(path);
        {
            const auto source = AccessFile::open(path);
            QVERIFY(source);
            const auto table = source->table(QStringLiteral("Table1"));
            QVERIFY(table);
            allRows(*table);
        }
        QCOMPARE(FixtureFiles::contentOf(path), before);
    }
};

// The tests need no GUI, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestAccessFile)
#include "tst_accessfile.moc"
