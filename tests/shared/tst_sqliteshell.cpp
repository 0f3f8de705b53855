// The shop file and the stock sqlite3 shell: with the extension built
// beside the program loaded (".load …/textfold"), the shell checks a file
// the program made, dumps it into a new file and recovers it into another
// (each as whole as the first and as sound), salvages one whose index was
// overwritten, and edits members and operators by hand, its index entries
// the same as the program's own; its textfold() is the program's fold
// rule, text by text.

#include "shared/data/sessions/database.h"
#include "shared/data/names/textfold.h"

#include "support/tablerows.h"
#include "support/testenvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

namespace {

// What the shell printed, and whether it ended well.
struct Ran
{
    QByteArray out;
    QByteArray err;
    int exitCode = -1;
};

// The stock shell on `database`, with the extension loaded unless told
// otherwise; `input` goes to its standard input.
Ran shell(const QString &database, const QByteArray &input, bool withExtension = true)
{
    QStringList arguments;
    if (withExtension)
        arguments << QStringLiteral("-cmd") << QStringLiteral(".load %1").arg(QStringLiteral(TEXTFOLD_EXTENSION));
    arguments << database;
    QProcess process;
    process.start(QStandardPaths::findExecutable(QStringLiteral("sqlite3")), arguments);
    if (!process.waitForStarted(30000))
        return {};
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(120000))
        return {};
    return {process.readAllStandardOutput(), process.readAllStandardError(),
            process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1};
}

// The salvaging page's statement that puts the members lost_and_found holds
// back into their table: lost_and_found names a table's columns c1, c2, …
// (c0 is the key's), so the list of them is the one part the page takes from
// the table's own width; the rows are chosen by that width read in the
// statement itself.
QByteArray putBack(const QString &database)
{
    const int width = shell(database, "select count(*) from pragma_table_info('company');\n").out.trimmed().toInt();
    QByteArrayList columns;
    for (int c = 1; c < width; ++c)
        columns << "c" + QByteArray::number(c);
    const QByteArray ofTheTable = "nfield = (select count(*) from pragma_table_info('company'))";
    return "insert into company select id, " + columns.join(", ") + " from lost_and_found where " + ofTheTable
           + ";\ndelete from lost_and_found where " + ofTheTable + ";\n";
}

// The schema of `database` as the shell lists it: every table and index
// with its SQL.
QByteArray schemaOf(const QString &database)
{
    return shell(database, "select type, name, tbl_name, sql from sqlite_schema order by type, name;\n").out;
}

QByteArray rowsOf(const QString &database)
{
    return shell(database, "select HY_ID, HY_XM, HY_DH, HY_BZ from company order by HY_ID;\n"
                           "select User_id, user_name from sys_user order by User_id;\n"
                           "select count(*) from sales;\n")
        .out;
}

} // namespace

class TestSqliteShell : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    QString database; // a shop file the program made

private slots:
    void init()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
            QSKIP("the sqlite3 shell is not installed (scripts/install-deps.sh --tests installs it)");
        env = std::make_unique<TestEnvironment>();
        Db::Connection db = env->useLocalDatabase();
        // Names the fold rule reads as others: letter case, full-width forms.
        for (const char *name : {"Anna", "ＢＯＢ", "Ärger", "张三", "vip Ｃlub"})
            QVERIFY(TableRows::addMember(db, {{QStringLiteral("HY_XM"), QString::fromUtf8(name)},
                                              {QStringLiteral("HY_DH"), QStringLiteral("０１２３")},
                                              {QStringLiteral("HY_BZ"), QStringLiteral("Ｎote")}})
                    > 0);
        QVERIFY(TableRows::insert(db, QStringLiteral("sys_user"), {{QStringLiteral("user_name"), QStringLiteral("Ｃhen")}}) > 0);
        QVERIFY(TableRows::insert(db, QStringLiteral("sales"), {{QStringLiteral("Sal_NO"), QStringLiteral("XF1")}}) > 0);
        database = db.databaseName();
        // The program's session left, as a technician finds the file.
        Db::closeAll();
    }
    void cleanup()
    {
        Db::closeAll();
        env.reset();
    }

    void integrityCheck()
    {
        const Ran checked = shell(database, "pragma integrity_check;\n");
        QCOMPARE(checked.err, QByteArray());
        QCOMPARE(checked.out, QByteArray("ok\n"));
        QCOMPARE(checked.exitCode, 0);
        // What the shell alone makes of the file: the reason for the extension.
        const Ran alone = shell(database, "pragma integrity_check;\n", false);
        QVERIFY2(alone.err.contains("textfold"), alone.err.constData());
    }

    // A dump loaded into a new file, and what .recover salvages loaded into
    // another: the same tables, indexes and rows, sound, and a file the
    // program opens and searches by its folded names.
    void dumpAndRecoverMakeTheSameFile_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::newRow(".dump") << QByteArray(".dump\n");
        QTest::newRow(".recover") << QByteArray(".recover\n");
    }
    void dumpAndRecoverMakeTheSameFile()
    {
        QFETCH(QByteArray, command);
        const Ran written = shell(database, command);
        QCOMPARE(written.err, QByteArray());
        QCOMPARE(written.exitCode, 0);
        const QString copy = env->path(QStringLiteral("copy.db"));
        const Ran loaded = shell(copy, written.out);
        QCOMPARE(loaded.err, QByteArray());
        QCOMPARE(loaded.exitCode, 0);
        QCOMPARE(shell(copy, "pragma integrity_check;\n").out, QByteArray("ok\n"));
        QCOMPARE(schemaOf(copy), schemaOf(database));
        QCOMPARE(rowsOf(copy), rowsOf(database));
        {
            Db::Connection reopened = Db::open(copy, Schema::mainTables(), Db::Create::Never);
            QVERIFY(reopened.isValid());
            QCOMPARE(TableRows::column(reopened, {QStringLiteral("select HY_XM from company where textfold(HY_XM) = ?"),
                                                  {QStringLiteral("bob")}}),
                     QStringList{QStringLiteral("ＢＯＢ")});
        }
    }

    // A file whose folded name index was overwritten: the check says so,
    // and what .recover salvages is the shop whole again, its indexes made
    // anew and sound.
    void aDamagedFileIsSalvaged()
    {
        const QByteArray rows = rowsOf(database);
        const QByteArray schema = schemaOf(database);
        const int page = shell(database, "select rootpage from sqlite_schema where name = 'company_HY_XM_folded';\n").out.trimmed().toInt();
        const int pageSize = shell(database, "pragma page_size;\n").out.trimmed().toInt();
        QVERIFY(page > 1 && pageSize >= 512);
        {
            QFile file(database);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.seek(qint64(page - 1) * pageSize));
            QCOMPARE(file.write(QByteArray(pageSize, '\x5a')), qint64(pageSize));
        }
        QVERIFY(shell(database, "pragma integrity_check;\n").out != "ok\n");

        const Ran salvaged = shell(database, ".recover\n");
        QCOMPARE(salvaged.exitCode, 0);
        const QString copy = env->path(QStringLiteral("salvaged.db"));
        const Ran loaded = shell(copy, salvaged.out);
        QCOMPARE(loaded.err, QByteArray());
        QCOMPARE(shell(copy, "pragma integrity_check;\n").out, QByteArray("ok\n"));
        QCOMPARE(rowsOf(copy), rows);
        QCOMPARE(schemaOf(copy), schema);
    }

    // Damaged pages of the members' table. The dump stops without a word
    // (it ends in ROLLBACK, the shell ends well) and loads into an empty
    // file whose check says "ok": only the counts tell. What .recover
    // salvages keeps every sale and the members of the sound pages; rows it
    // could not place (the table's root page lost) are in lost_and_found,
    // and go back into their table as the salvaging page says.
    void aDumpThatStoppedIsToldByTheCounts_data()
    {
        QTest::addColumn<bool>("rootPage");
        QTest::newRow("leaf pages") << false;
        QTest::newRow("the root page") << true;
    }
    void aDumpThatStoppedIsToldByTheCounts()
    {
        QFETCH(bool, rootPage);
        const int members = 1500;
        QVERIFY(shell(database, "with recursive n(i) as (select 1 union all select i + 1 from n where i < 1495) "
                                "insert into company (HY_NO, HY_XM, HY_BZ) select 'M' || i, '会员' || i, "
                                "'remark of the member number ' || i from n;\n")
                    .err.isEmpty());
        const QByteArray countMembers = "select count(*) from company;\n";
        QCOMPARE(shell(database, countMembers).out, QByteArray::number(members) + '\n');
        const QByteArray pagesSql = rootPage ? "select rootpage from sqlite_schema where name = 'company';\n"
                                             : "select pageno from dbstat where name = 'company' and pagetype = 'leaf' "
                                               "order by pageno limit 3 offset 5;\n";
        const QList<QByteArray> pages = shell(database, pagesSql).out.trimmed().split('\n');
        const int pageSize = shell(database, "pragma page_size;\n").out.trimmed().toInt();
        QCOMPARE(pages.size(), rootPage ? 1 : 3);
        {
            QFile file(database);
            QVERIFY(file.open(QIODevice::ReadWrite));
            for (const QByteArray &page : pages) {
                QVERIFY(page.toInt() > 1);
                QVERIFY(file.seek(qint64(page.toInt() - 1) * pageSize));
                QCOMPARE(file.write(QByteArray(pageSize, '\x5a')), qint64(pageSize));
            }
        }

        const Ran dumped = shell(database, ".dump\n");
        QCOMPARE(dumped.exitCode, 0);
        QVERIFY(dumped.out.endsWith("ROLLBACK; -- due to errors\n"));
        const QString dumpedCopy = env->path(QStringLiteral("dumped.db"));
        shell(dumpedCopy, dumped.out);
        QCOMPARE(QFileInfo(dumpedCopy).size(), 0);
        QCOMPARE(shell(dumpedCopy, "pragma integrity_check;\n").out, QByteArray("ok\n"));

        const Ran recovered = shell(database, ".recover\n");
        QCOMPARE(recovered.exitCode, 0);
        const QString copy = env->path(QStringLiteral("recovered.db"));
        QCOMPARE(shell(copy, recovered.out).err, QByteArray());
        QCOMPARE(shell(copy, "pragma integrity_check;\n").out, QByteArray("ok\n"));
        QCOMPARE(shell(copy, "select count(*) from sales;\n").out, QByteArray("1\n"));
        const int salvaged = shell(copy, countMembers).out.trimmed().toInt();
        if (!rootPage) {
            QVERIFY2(salvaged > members / 2 && salvaged < members, QByteArray::number(salvaged));
            return;
        }
        QCOMPARE(salvaged, 0);
        // As the page puts them back: its statement, the table's columns
        // named as lost_and_found names them.
        QCOMPARE(shell(copy, putBack(copy)).err, QByteArray());
        QCOMPARE(shell(copy, countMembers).out, QByteArray::number(members) + '\n');
        QCOMPARE(shell(copy, "pragma integrity_check;\n").out, QByteArray("ok\n"));
        QCOMPARE(shell(copy, "select HY_XM from company where HY_NO = 'M700';\n").out, QString::fromUtf8("会员700\n").toUtf8());
    }

    // Members added, deleted and renamed by hand, and an operator renamed:
    // the shell writes the index entries the program would, so the program's
    // own check finds them sound and its searches find the new names; a name
    // that folds as another operator's is refused as the program refuses it.
    void membersAndOperatorsEditedByHand()
    {
        const Ran edited = shell(database, "insert into company (HY_XM, HY_DH) values ('Ｄave', '555');\n"
                                           "delete from company where HY_XM = '张三';\n"
                                           "update company set HY_XM = 'Ｅva' where HY_XM = 'Anna';\n"
                                           "update sys_user set user_name = 'Ｆang' where user_name = 'Ｃhen';\n");
        QCOMPARE(edited.err, QByteArray());
        QCOMPARE(edited.exitCode, 0);
        const Ran same = shell(database, "insert into sys_user (user_name) values (' fang ');\n");
        QVERIFY2(same.err.contains("UNIQUE constraint failed"), same.err.constData());
        QCOMPARE(shell(database, "pragma integrity_check;\n").out, QByteArray("ok\n"));

        Db::Connection db = Db::open(database, Schema::mainTables(), Db::Create::Never);
        QVERIFY(db.isValid());
        QCOMPARE(TableRows::column(db, {QStringLiteral("pragma integrity_check"), {}}), QStringList{QStringLiteral("ok")});
        QCOMPARE(TableRows::column(db, {QStringLiteral("select HY_XM from company where textfold(HY_XM) in (?, ?, ?)"),
                                        {QStringLiteral("dave"), QStringLiteral("eva"), QStringLiteral("张三")}}),
                 (QStringList{QStringLiteral("Ｅva"), QStringLiteral("Ｄave")}));
        QCOMPARE(TableRows::column(db, {QStringLiteral("select user_name from sys_user where trim(textfold(user_name)) = ?"),
                                        {QStringLiteral("fang")}}),
                 QStringList{QStringLiteral("Ｆang")});
    }

    // The shell's textfold() is the program's rule, text by text.
    void theShellFoldsAsTheProgram()
    {
        const QStringList texts = {QStringLiteral("ＶＩＰ"), QStringLiteral("Straße"), QStringLiteral("ẞ"),
                                   QStringLiteral("ǅ"), QStringLiteral("ΣΑΣ"), QStringLiteral("İstanbul"),
                                   QStringLiteral("ﬁ"), QStringLiteral("ДЖ"), QStringLiteral("\u3000１２"),
                                   QStringLiteral("a\u200bb"), QStringLiteral("😀Ａ"), QStringLiteral("plain")};
        {
            Db::Connection db = Db::open(database, Schema::mainTables(), Db::Create::Never);
            QVERIFY(Db::run(db, {QStringLiteral("create table texts (id integer primary key, t text)"), {}}));
            for (const QString &text : texts)
                QVERIFY(Db::run(db, {QStringLiteral("insert into texts (t) values (?)"), {text}}));
        }
        Db::closeAll();
        const Ran folded = shell(database, "select hex(textfold(t)) from texts order by id;\n");
        QCOMPARE(folded.err, QByteArray());
        QByteArray expected;
        for (const QString &text : texts)
            expected += TextFold::key(text).toUtf8().toHex().toUpper() + '\n';
        QCOMPARE(folded.out, expected);
    }
};

QTEST_GUILESS_MAIN(TestSqliteShell)
#include "tst_sqliteshell.moc"
