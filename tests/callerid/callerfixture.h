#pragma once

#include "shared/data/sessions/connection.h"
#include "callerid/playback.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// Data and stand-ins the caller-ID tests share.
namespace CallerFixture {

// A member with these telephone numbers; its HY_ID.
qint64 addMember(Db::Connection db, const QString &name, const QString &phones, const QString &mobile = QString());
// A logged call; its ID.
qint64 addCall(Db::Connection db, const QString &time, const QString &number, const QString &member = QString(),
               const QString &operatorName = QString(), const QString &note = QString(), const QString &wavFile = QString());
int callCount(Db::Connection db);

// A small MobilDB.db: list 1391234 江苏省/常州市; ybqh 0311 河北省/石家庄市,
// 0571 浙江省/杭州市.
void writeMobilDb(const QString &path);

// Writes the settings' outside-line digit and recording switch.
void setCallSettings(Db::Connection db, const QString &outsideLine, bool recordCalls);

// Records what the detail openers and the player are asked to do.
struct Recorder
{
    QList<qint32> memberWindows; // CurrentRecordId at each "frmCustDetail:call"
    int sharedDetailOpened = 0;  // "frmCustDetail"
    int pickerOpened = 0;        // "frmSelectKH"
    QStringList played;          // files given to a player, in order
    int stopped = 0;
};

// Installs the program's openers with stand-ins for the member windows
// (declared first, so they win over real ones), and a player that plays nothing.
Recorder &installStandIns();
void removeStandIns();

} // namespace CallerFixture
