#include "callerfixture.h"

#include "openers.h"
#include "shared/data/state/appstate.h"
#include "shared/data/sessions/database.h"
#include "shared/data/schema/drivesettings.h"

#include <QFile>
#include <QSqlError>
#include <QTest>

namespace CallerFixture {

qint64 addMember(Db::Connection db, const QString &name, const QString &phones, const QString &mobile)
{
    // A null phones or mobile string binds SQL NULL rather than empty text; the member number is
    // the name prefixed with "N-".
    const Result r = Db::insert(db, {QStringLiteral("insert into company (HY_NO, HY_XM, HY_DH, HY_Mobil) values (?, ?, ?, ?)"),
                                     {QStringLiteral("N-") + name, name, phones.isNull() ? QVariant() : QVariant(phones),
                                      mobile.isNull() ? QVariant() : QVariant(mobile)}});
    if (!r)
        qWarning("addMember: %s", qPrintable(r.error));
    return r.newId;
}

qint64 addCall(Db::Connection db, const QString &time, const QString &number, const QString &member,
               const QString &operatorName, const QString &note, const QString &wavFile)
{
    const Result r = Db::insert(db, {QStringLiteral("insert into CL_Cidlist (DateTime, CallerID, UserNO, CidName, Contant, WavFile)"
                                                    " values (?, ?, ?, ?, ?, ?)"),
                                     {time, number, member, operatorName, note, wavFile}});
    if (!r)
        qWarning("addCall: %s", qPrintable(r.error));
    return r.newId;
}

int callCount(Db::Connection db)
{
    return Db::scalar(db, {QStringLiteral("select count(*) from CL_Cidlist"), {}})->toInt();
}

void writeMobilDb(const QString &path)
{
    // Deleting the old file first means the database holds only the rows below.
    QFile::remove(path);
    {
        const Db::Connection db = Db::open(path, {}, Db::Create::IfMissing);
        // On failure QVERIFY only returns from this helper, so the calling test goes on unless it
        // checks QTest::currentTestFailed().
        QVERIFY(db.isValid());
        Db::Query q(db);
        // The literals hold UTF-8 text, hence QString::fromUtf8.
        for (const char *sql : {"create table list (num text primary key, area text, t text)",
                                "create table ybqh (qh text, sm text, dq text)",
                                "insert into list values ('1391234', '江苏省', '常州市')",
                                "insert into ybqh values ('0311', '河北省', '石家庄市')",
                                "insert into ybqh values ('0571', '浙江省', '杭州市')"})
            QVERIFY2(q.exec(QString::fromUtf8(sql)), qPrintable(q.lastError().text()));
    }
    // Runs after the braces have ended q and db.
    Db::close(path);
}

void setCallSettings(Db::Connection db, const QString &outsideLine, bool recordCalls)
{
    QVERIFY(DriveInfo::write(db, {{QStringLiteral("OutLine"), outsideLine},
                                  {QStringLiteral("RecordFlag"), DriveInfo::switchText(recordCalls)}}));
}

namespace {

Recorder *current = nullptr;

class SilentPlayer : public Playback::Player
{
public:
    void setFile(const QString &path) override
    {
        if (!path.isEmpty() && current)
            current->played << path;
    }
    // Only signals the state change; no sound is played.
    void play() override { emit playingChanged(true); }
    void pause() override { emit playingChanged(false); }
    void stop() override
    {
        if (current)
            ++current->stopped;
        emit playingChanged(false);
    }
    void setPosition(qint64 ms) override { emit positionChanged(ms); }
    void setVolume(int) override {}
};

class SilentService : public Playback::Service
{
public:
    std::unique_ptr<Playback::Player> create() override { return std::make_unique<SilentPlayer>(); }
};

} // namespace

Recorder &installStandIns()
{
    static Recorder recorder;
    // Reset at each install so counts from an earlier test do not carry over; being static, the
    // returned reference outlives removeStandIns.
    recorder = Recorder();
    current = &recorder;
    // "frmCustDetail:call" records the member id current in appState(); the other two only count
    // openings.
    QList<Opener> openers = {
        {QStringLiteral("frmCustDetail:call"), [] { current->memberWindows << appState().CurrentRecordId.idOf(RecordKind::Member); }},
        {QStringLiteral("frmCustDetail"), [] { ++current->sharedDetailOpened; }},
        {QStringLiteral("frmSelectKH"), [] { ++current->pickerOpened; }},
    };
    Openers::install(openers + ProgramOpeners::all());
    Playback::install(std::make_unique<SilentService>());
    return recorder;
}

void removeStandIns()
{
    Playback::install(nullptr);
    current = nullptr;
}

} // namespace CallerFixture
