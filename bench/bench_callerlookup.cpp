// Times the member lookup of an incoming call on a large generated database:
// how long a caller's number takes to find its member (or no one) through the
// phone keys, against the plain containment scan, and what the keys cost in
// time to write the members and in file size.
//
// usage: bench_callerlookup [members] [lookups]   (default 100000 3000)
// The database is made once in a temporary folder and removed at the end.

#include "callerid/callerlookup.h"
#include "mainschema.h"

#include "shared/data/database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

QString digits(QRandomGenerator &rng, int n)
{
    QString s;
    for (int i = 0; i < n; ++i)
        s += QChar('0' + rng.bounded(10));
    return s;
}

struct Member
{
    QString landline; // area code and local number
    QString local;
    QString mobile;
};

QList<Member> makeMembers(int count)
{
    QRandomGenerator rng(42);
    static const char *const areaCodes[] = {"010", "021", "0311", "0571", "0755", "020", "0898"};
    static const char *const mobilePrefixes[] = {"139", "138", "186", "150", "177", "199"};
    QList<Member> members;
    for (int i = 0; i < count; ++i) {
        Member m;
        m.local = QChar('2' + rng.bounded(8)) + digits(rng, 7);
        m.landline = QString::fromLatin1(areaCodes[rng.bounded(7)]) + QLatin1Char('-') + m.local;
        m.mobile = QString::fromLatin1(mobilePrefixes[rng.bounded(6)]) + digits(rng, 8);
        members.append(m);
    }
    return members;
}

struct Times
{
    double mean = 0, p99 = 0, max = 0;
};

Times summarise(QList<double> ms)
{
    std::sort(ms.begin(), ms.end());
    Times t;
    for (double v : ms)
        t.mean += v;
    t.mean /= ms.size();
    t.p99 = ms.at(qMin(ms.size() - 1, qsizetype(ms.size() * 0.99)));
    t.max = ms.last();
    return t;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int memberCount = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const int lookups = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 3000;

    QTemporaryDir dir;
    MainSchema::install();
    const QString path = dir.filePath(QStringLiteral("clcrm.db"));
    QSqlDatabase db = Db::open(path, Schema::mainTables(), Db::Create::IfMissing);
    if (!db.isValid()) {
        std::fprintf(stderr, "cannot create the database\n");
        return 1;
    }

    const QList<Member> members = makeMembers(memberCount);
    QElapsedTimer clock;
    clock.start();
    {
        Db::Transaction t(db);
        QSqlQuery q(db);
        q.prepare(QStringLiteral("insert into company (HY_NO, HY_XM, HY_DH, HY_Mobil) values (?, ?, ?, ?)"));
        for (int i = 0; i < members.size(); ++i) {
            q.addBindValue(QString::number(100000 + i));
            q.addBindValue(QStringLiteral("member %1").arg(i));
            // Every third member keeps the mobile number among the telephone numbers.
            q.addBindValue(i % 3 == 0 ? members[i].landline + QLatin1Char('/') + members[i].mobile : members[i].landline);
            q.addBindValue(i % 3 == 0 ? QString() : members[i].mobile);
            if (!q.exec()) {
                std::fprintf(stderr, "insert failed\n");
                return 1;
            }
        }
        if (!t.commit()) {
            std::fprintf(stderr, "commit failed\n");
            return 1;
        }
    }
    const double writeSeconds = clock.elapsed() / 1000.0;
    const int keys = Db::scalar(db, {QStringLiteral("select count(*) from CL_PhoneKey"), {}})->toInt();
    const qint64 bytes = QFileInfo(path).size();
    std::printf("%d members written in %.1f s with their keys (%d keys); database %.1f MB\n", memberCount, writeSeconds,
                keys, bytes / 1048576.0);

    // Callers: members' mobiles, members' local numbers without the area
    // code, their full landlines (which "0311-2345..." does not contain, so
    // they find no one, as a scan would not), and strangers.
    QRandomGenerator rng(7);
    QStringList numbers;
    for (int i = 0; i < lookups; ++i) {
        const Member &m = members.at(rng.bounded(members.size()));
        switch (i % 4) {
        case 0: numbers << m.mobile; break;
        case 1: numbers << m.local; break;
        case 2: numbers << QString(m.landline).remove(QLatin1Char('-')); break;
        default: numbers << QStringLiteral("135") + digits(rng, 8); break;
        }
    }

    QList<double> times;
    int found = 0;
    for (const QString &n : numbers) {
        clock.start();
        found += CallerLookup::memberFor(db, n).has_value();
        times << clock.nsecsElapsed() / 1e6;
    }
    const Times keyed = summarise(times);
    std::printf("keyed lookup: %d numbers, %d found; mean %.3f ms, p99 %.3f ms, max %.3f ms\n", int(numbers.size()),
                found, keyed.mean, keyed.p99, keyed.max);

    // The same meaning without the keys, for comparison (a few only: it reads every member).
    QList<double> scanTimes;
    for (int i = 0; i < 10; ++i) {
        clock.start();
        Db::scalar(db, {QStringLiteral("select HY_ID from company where instr(HY_DH, ?) > 0 or instr(HY_Mobil, ?) > 0"
                                       " order by HY_ID limit 1"),
                        {numbers.at(i), numbers.at(i)}});
        scanTimes << clock.nsecsElapsed() / 1e6;
    }
    const Times scan = summarise(scanTimes);
    std::printf("containment scan: mean %.1f ms, max %.1f ms\n", scan.mean, scan.max);

    const bool fast = keyed.p99 < 2.0;
    std::printf("goal (a call matched within 2 ms): %s\n", fast ? "met" : "MISSED");
    db = QSqlDatabase();
    Db::closeAll();
    return fast ? 0 : 1;
}
