// The shop file and the stock sqlite3 shell: with the extension built
// beside the program loaded (".load …/textfold"), the shell checks a file
// the program made, dumps it into a new file and recovers it into another
// (each as whole as the first and as sound), salvages one whose index was
// overwritten, salvages one whose table pages were, as the salvaging page's
// commands say, with what the backup still holds, and edits members and
// operators by hand, its index entries
// the same as the program's own; its textfold() is the program's fold
// rule, text by text.

#include "shared/data/sessions/database.h"
#include "shared/data/names/textfold.h"

#include "support/fixturefiles.h"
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
// otherwise; `input` goes to its standard input, its relative paths from
// `folder` (this program's own when empty).
Ran shell(const QString &database, const QByteArray &input, bool withExtension = true, const QString &folder = {})
{
    QStringList arguments;
    if (withExtension)
        arguments << QStringLiteral("-cmd") << QStringLiteral(".load %1").arg(QStringLiteral(TEXTFOLD_EXTENSION));
    arguments << database;
    QProcess process;
    process.setWorkingDirectory(folder);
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

// The commands of the salvaging page's example that holds `marker`, as a
// technician pastes them (the lines indented by four, without their indent);
// empty when the page holds none.
QByteArray pageCommands(const QByteArray &marker)
{
    QFile page(FixtureFiles::source(QStringLiteral("docs/salvaging.md")));
    if (!page.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> blocks{{}};
    for (const QByteArray &line : page.readAll().split('\n')) {
        if (line.startsWith("    "))
            blocks.last() += line.mid(4) + '\n';
        else if (!blocks.last().isEmpty())
            blocks << QByteArray();
    }
    for (const QByteArray &block : std::as_const(blocks)) {
        if (block.contains(marker))
            return block;
    }
    return {};
}

// `commands` run by bash in the data folder `dataFolder`, the page's
// /tmp/ being `scratch` and its $X the extension built beside the program.
Ran pasted(const QByteArray &commands, const QString &dataFolder, const QString &scratch)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("X"), QStringLiteral(TEXTFOLD_EXTENSION));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(dataFolder);
    process.start(QStringLiteral("/bin/bash"),
                  {QStringLiteral("-c"), QString::fromUtf8(QByteArray(commands).replace("/tmp/", QFile::encodeName(scratch) + '/'))});
    if (!process.waitForFinished(120000))
        return {};
    return {process.readAllStandardOutput(), process.readAllStandardError(),
            process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1};
}

// Overwrites pages `pages` of `database` with bytes no page holds.
bool damage(const QString &database, const QList<QByteArray> &pages, int pageSize)
{
    QFile file(database);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    for (const QByteArray &page : pages) {
        if (page.toInt() <= 1 || !file.seek(qint64(page.toInt() - 1) * pageSize)
            || file.write(QByteArray(pageSize, '\x5a')) != pageSize)
            return false;
    }
    return true;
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
        QVERIFY(damage(database, pages, pageSize));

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
        // As the page puts them back: its commands, the table's columns
        // named as lost_and_found names them.
        const QByteArray putBack = pageCommands("from lost_and_found");
        QVERIFY(!putBack.isEmpty());
        QCOMPARE(pasted(putBack, env->home(), env->path(QString())).err, QByteArray());
        QCOMPARE(shell(copy, countMembers).out, QByteArray::number(members) + '\n');
        QCOMPARE(shell(copy, "pragma integrity_check;\n").out, QByteArray("ok\n"));
        QCOMPARE(shell(copy, "select HY_XM from company where HY_NO = 'M700';\n").out, QString::fromUtf8("会员700\n").toUtf8());
    }

    // A file with damaged pages and a backup from before, followed as the
    // salvaging page says: .recover, the rows it could not place put back
    // where it made a table of them (and nothing said amiss where it made
    // none), then what the backup holds and the salvage lacks copied in by
    // key (members, consumptions with their lines, recharges, interactions,
    // feedback, points exchanges). The new file holds every row of the
    // backup; what was entered or changed after it and survived stays as it
    // is; it is sound.
    void theSalvagePageBringsBackWhatTheBackupHolds_data()
    {
        QTest::addColumn<bool>("rootPage"); // the members' root page damaged, else leaf pages
        QTest::newRow("leaf pages") << false;
        QTest::newRow("the members' root page") << true;
    }
    void theSalvagePageBringsBackWhatTheBackupHolds()
    {
        QFETCH(bool, rootPage);
        // A member's records in every table that holds them.
        const Ran filled = shell(database,
            "with recursive n(i) as (select 1 union all select i + 1 from n where i < 1495) "
            "insert into company (HY_NO, HY_XM, HY_BZ) select 'M' || i, '会员' || i, 'remark of the member number ' || i from n;\n"
            "insert into sales (companyid, Sal_NO, indexflag, Sal_BZ) select HY_ID, 'XF' || HY_ID, 'T' || HY_ID, "
            "'a consumption of member ' || HY_ID from company;\n"
            "insert into SalesMX (companyid, productname, indexflag, num) select companyid, 'product ' || Sal_ID, indexflag, 1 from sales;\n"
            "insert into SalesMX (companyid, productname, indexflag, num) select companyid, 'other ' || Sal_ID, indexflag, 2 from sales;\n"
            "insert into charge (companyid, chr_JE, description) select HY_ID, 100, 'a recharge of member ' || HY_ID from company;\n"
            "insert into KH_ACT (companyid, Action_Discription) select HY_ID, 'called ' || HY_ID from company where HY_ID % 3 = 0;\n"
            "insert into service (companyid, description) select HY_ID, 'feedback ' || HY_ID from company where HY_ID % 3 = 1;\n"
            "insert into chance (companyid, description) select HY_ID, 'exchange ' || HY_ID from company where HY_ID % 3 = 2;\n"
            "insert into chanceMX (companyid) select companyid from chance;\n");
        QCOMPARE(filled.err, QByteArray());
        // The newest backup, then the shop goes on: a member renamed, two added.
        const QString backup = env->path(QStringLiteral("bak/clcrm.db"));
        QVERIFY(QDir().mkpath(QFileInfo(backup).absolutePath()));
        // The statements name it as the page does, from the data folder.
        const QString home = env->home();
        QCOMPARE(shell(database, "vacuum into 'bak/clcrm.db';\n", true, home).err, QByteArray());
        QCOMPARE(shell(database, "update company set HY_XM = 'renamed' where HY_ID = 1;\n"
                                 "insert into company (HY_NO, HY_XM) values ('N1', 'new one'), ('N2', 'new two');\n")
                     .err,
                 QByteArray());

        const int pageSize = shell(database, "pragma page_size;\n").out.trimmed().toInt();
        // The third and fourth leaf page of each.
        QList<QByteArray> pages = shell(database, "select pageno from (select pageno, row_number() over"
                                                  " (partition by name order by pageno) as n from dbstat"
                                                  " where name in ('sales', 'SalesMX', 'charge', 'KH_ACT')"
                                                  " and pagetype = 'leaf') where n in (3, 4);\n")
                                      .out.trimmed()
                                      .split('\n');
        pages << shell(database, rootPage ? "select rootpage from sqlite_schema where name = 'company';\n"
                                          : "select pageno from dbstat where name = 'company' and pagetype = 'leaf' "
                                            "order by pageno limit 3 offset 5;\n")
                     .out.trimmed()
                     .split('\n');
        QCOMPARE(pages.size(), rootPage ? 9 : 11);
        QVERIFY(damage(database, pages, pageSize));

        // Followed as the page says, on a copy.
        const QString scratch = env->path(QStringLiteral("scratch"));
        QVERIFY(QDir().mkpath(scratch));
        QVERIFY(QFile::copy(database, scratch + QStringLiteral("/check.db")));
        const QString recovered = scratch + QStringLiteral("/recovered.db");
        const auto follow = [&](const QByteArray &marker) {
            const QByteArray commands = pageCommands(marker);
            return commands.isEmpty() ? Ran{{}, "no example holds " + marker, -1} : pasted(commands, env->home(), scratch);
        };
        const Ran recover = follow(".recover | sqlite3");
        QCOMPARE(recover.exitCode, 0);
        const bool lostAndFound = shell(recovered, "select count(*) from sqlite_schema where name = 'lost_and_found';\n").out == "1\n";
        QCOMPARE(lostAndFound, rootPage);
        const Ran placed = follow("from lost_and_found");
        QCOMPARE(placed.err, QByteArray());
        QCOMPARE(placed.exitCode, 0);
        if (!rootPage)
            QVERIFY2(placed.out.contains("no lost_and_found"), placed.out.constData());
        const QByteArray attached = "attach 'bak/clcrm.db' as b;\n";
        const QByteArray missing = "select (select count(*) from b.company where HY_ID not in (select HY_ID from main.company))"
                                   " + (select count(*) from b.sales where Sal_ID not in (select Sal_ID from main.sales))"
                                   " + (select count(*) from b.SalesMX where id not in (select id from main.SalesMX))"
                                   " + (select count(*) from b.charge where ID not in (select ID from main.charge))"
                                   " + (select count(*) from b.KH_ACT where id not in (select id from main.KH_ACT));\n";
        QVERIFY(shell(recovered, attached + missing, true, home).out.trimmed().toInt() > 0);

        const Ran copied = follow("attach 'bak/clcrm.db' as b; begin;");
        QCOMPARE(copied.err, QByteArray());
        QCOMPARE(copied.exitCode, 0);
        QCOMPARE(shell(recovered, "pragma integrity_check;\n").out, QByteArray("ok\n"));
        // Every row of the backup is there, as the backup holds it, but the
        // member changed since; what came after it and survived stays.
        const QByteArray differing = "select 'company', count(*) from (select * from b.company except select * from main.company);\n"
                                     "select 'sales', count(*) from (select * from b.sales except select * from main.sales);\n"
                                     "select 'SalesMX', count(*) from (select * from b.SalesMX except select * from main.SalesMX);\n"
                                     "select 'charge', count(*) from (select * from b.charge except select * from main.charge);\n"
                                     "select 'KH_ACT', count(*) from (select * from b.KH_ACT except select * from main.KH_ACT);\n"
                                     "select 'service', count(*) from (select * from b.service except select * from main.service);\n"
                                     "select 'chance', count(*) from (select * from b.chance except select * from main.chance);\n"
                                     "select 'chanceMX', count(*) from (select * from b.chanceMX except select * from main.chanceMX);\n";
        QCOMPARE(shell(recovered, attached + differing, true, home).out,
                 QByteArray("company|1\nsales|0\nSalesMX|0\ncharge|0\nKH_ACT|0\nservice|0\nchance|0\nchanceMX|0\n"));
        QCOMPARE(shell(recovered, "select HY_XM from company where HY_ID = 1;\n").out, QByteArray("renamed\n"));
        const QByteArray counts = "select count(*) from company; select count(*) from sales; select count(*) from SalesMX;\n";
        QCOMPARE(shell(recovered, counts).out, QByteArray("1502\n1501\n3002\n"));
        QCOMPARE(shell(backup, counts).out, QByteArray("1500\n1501\n3002\n"));
        // Run again, it copies nothing more.
        QCOMPARE(follow("attach 'bak/clcrm.db' as b; begin;").exitCode, 0);
        QCOMPARE(shell(recovered, counts).out, QByteArray("1502\n1501\n3002\n"));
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
