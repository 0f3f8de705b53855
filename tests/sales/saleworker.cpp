// Saves consumptions into a database, for the test of concurrent saves:
//   saleworker <database> <member id> <sales> <operator> [<day> [<typed>]]
// The database is a file, or "-": the one the login finds through this
// process's data folder (a workstation's settings pointing at a shared
// folder or a server). Each sale is proposed its number as the dialog
// opens, then saved with it: two lines (2 of 咖啡, 1 of 茶) charged 20 yuan,
// on the day this counter's clock says (yyyy-MM-dd, 31 May 2026 unless
// given). With <typed> n above 0, every n-th sale the operator types the
// number two ahead of the one proposed instead; when that number is refused
// as taken, the sale is proposed a number again and saved with it. Exits
// with 0 when every sale was saved.

#include "login/loginservice.h"
#include "mainschema.h"
#include "sales/salerecord.h"
#include "sales/salesnumber.h"

#include "shared/data/state/appstate.h"
#include "shared/data/sessions/database.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QRandomGenerator>
#include <QThread>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5 || args.size() > 7) {
        std::fprintf(stderr, "usage: saleworker <database> <member id> <sales> <operator> [<day> [<typed>]]\n");
        return 2;
    }
    const QDate day = args.size() > 5 ? QDate::fromString(args.at(5), Qt::ISODate) : QDate(2026, 5, 31);
    const int typedEvery = args.size() > 6 ? args.at(6).toInt() : 0;
    MainSchema::install();
    appState().ConnectionString = args.at(1) == QLatin1String("-") ? Login::locateDatabase().databasePath : args.at(1);
    QString error;
    Db::Connection db = Db::inUse(&error);
    if (!db.isValid()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
    // Without waiting for the disk the two processes' saves interleave
    // closely, which is what the test is after.
    if (db.engine() == Dialect::Engine::Sqlite)
        Db::Query(db).exec(QStringLiteral("PRAGMA synchronous = OFF"));

    SaleEntry entry;
    entry.memberId = args.at(2);
    entry.discountRate = QStringLiteral("100");
    entry.date = day;
    entry.marketTotal = QStringLiteral("20");
    entry.preferentialTotal = QStringLiteral("20");
    entry.discountedTotal = QStringLiteral("20");
    entry.usesConsumed = QStringLiteral("1");
    entry.pointsUsed = QStringLiteral("1");
    entry.lines = {{QStringLiteral("咖啡"), {}, QStringLiteral("8"), QStringLiteral("8"), QStringLiteral("2"), QStringLiteral("1")},
                   {QStringLiteral("茶"), {}, QStringLiteral("4"), QStringLiteral("4"), QStringLiteral("1"), QStringLiteral("0")},
                   {}};
    const int sales = args.at(3).toInt();
    for (int i = 0; i < sales; ++i) {
        entry.proposedNumber = entry.number = SalesNumber::propose(db, day);
        if (typedEvery > 0 && i % typedEvery == 0) {
            // Two ahead of the proposal: XF260531-0007 for XF260531-0005.
            const qsizetype dash = entry.number.lastIndexOf(QLatin1Char('-'));
            const qint64 serial = entry.number.mid(dash + 1).toLongLong();
            entry.number = entry.number.left(dash + 1) + QStringLiteral("%1").arg(serial + 2, 4, 10, QLatin1Char('0'));
        }
        // The operator picks the products meanwhile: the other counter saves.
        QThread::usleep(1000 + QRandomGenerator::global()->bounded(1000));
        SaleSaved saved = SaleRecord::save(db, entry, args.at(4), QDateTime(day, QTime::currentTime()));
        if (saved.outcome == SaleSaved::Outcome::Refused && saved.refusal == SalesNumber::storedMessage()) {
            entry.proposedNumber = entry.number = SalesNumber::propose(db, day);
            saved = SaleRecord::save(db, entry, args.at(4), QDateTime(day, QTime::currentTime()));
        }
        if (saved.outcome != SaleSaved::Outcome::Saved) {
            std::fprintf(stderr, "sale %d: %s%s\n", i, qPrintable(saved.result.error), qPrintable(saved.refusal));
            return 1;
        }
    }
    return 0;
}
