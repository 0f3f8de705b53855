/*
 * Dialog for one logged call. On construction, load picks the call ID handed over through appState
 * and fills in the number, the time and the note. Operators with the a_conn right also get the
 * recording, opened in the player. m_callId fixes the call for the dialog's lifetime. saveNote and
 * deleteCall write against that ID and treat Reason::recordGone as a vanished call. The player is
 * closed before a delete and on every close, so the recording file is no longer held.
 */
#include "frmcomeing.h"

#include "calldates.h"
#include "calllog.h"
#include "recordingplayer.h"

#include "shared/data/state/appstate.h"
#include "shared/data/values/conversions.h"
#include "shared/data/sessions/database.h"
#include "shared/data/files/filenames.h"
#include "shared/data/state/rights.h"
#include "shared/ui/imagebutton.h"
#include "shared/ui/layouttable.h"
#include "shared/ui/messages.h"
#include "shared/ui/unsuresave.h"

#include <QCloseEvent>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>

namespace {

QWidget *makePlayer(QWidget *parent)
{
    return new RecordingPlayer(parent);
}

// Positions and sizes are in twips, in the order x, y, width, height. The custom entry builds the
// recording player through makePlayer.
const Layout::Table &controls()
{
    using namespace Layout;
    static const Table table = {
        {Label, "Label1", "来电号码：", 200, 650, 1100, 300},
        {Label, "Label3", {}, 1300, 650, 3000, 300},
        {Label, "Label2", "来电时间：", 200, 1000, 1100, 300},
        {Label, "Label4", {}, 1300, 1000, 3000, 300},
        {Label, "Label52", "来电内容：", 200, 1350, 1100, 300},
        {LinesBox, "Text1", {}, 1300, 1350, 3000, 720},
        {Custom, "WindowsMediaPlayer1", {}, 200, 2160, 4100, 900, {}, makePlayer},
        {Label, "Label5", {}, 200, 3110, 4100, 300},
        {Button, "image1", "保存", 600, 3560, 900, 360},
        {Button, "image2", "删除", 1800, 3560, 900, 360},
        {Button, "image3", "关闭", 3000, 3560, 900, 360},
    };
    return table;
}

void colour(QLabel *label, const QColor &c)
{
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, c);
    label->setPalette(pal);
}

// Shared by load and saveNote when the call ID no longer finds a row.
const QString gone = QStringLiteral("找不到记录，可能已经被删除");

} // namespace

frmComeing::frmComeing(QWidget *parent)
    : SkinnedDialog(QStringLiteral("来电内容"), 4605, 4905, "Image5", "Image6", parent)
{
    Layout::build(this, controls());
    colour(findChild<QLabel *>(QStringLiteral("Label3")), Qt::red);
    colour(findChild<QLabel *>(QStringLiteral("Label4")), Qt::red);
    colour(findChild<QLabel *>(QStringLiteral("Label5")), Qt::blue);
    // The note box and the player are looked up once here, because saveNote, deleteCall and
    // closeEvent use them after load.
    m_note = findChild<QPlainTextEdit *>(QStringLiteral("Text1"));
    m_player = findChild<RecordingPlayer *>(QStringLiteral("WindowsMediaPlayer1"));

    auto button = [this](const char *name) { return findChild<ImageButton *>(QLatin1String(name)); };
    connect(button("image1"), &ImageButton::clicked, this, &frmComeing::saveNote);
    connect(button("image2"), &ImageButton::clicked, this, &frmComeing::deleteCall);
    connect(button("image3"), &ImageButton::clicked, this, &QWidget::close);

    load();
}

void frmComeing::load()
{
    AppState &state = appState();
    Db::Connection db = Db::inUse();
    std::optional<CallLog::Call> call;
    // A call handed over by the list wins over CurrentRecordId. An ID of 0 from both leaves the
    // call empty, which is reported as gone.
    if (const qint32 id = state.Openitem ? state.Openitem : state.CurrentRecordId.idOf(RecordKind::Call))
        call = CallLog::byId(db, id);

    auto *deleteButton = findChild<ImageButton *>(QStringLiteral("image2"));
    auto *fileLabel = findChild<QLabel *>(QStringLiteral("Label5"));
    if (!call) {
        Messages::information(this, gone);
        // With no call found, the delete button still follows the a_conn right.
        deleteButton->setEnabled(Rights::has(QStringLiteral("a_conn")));
        return;
    }
    m_callId = call->id;
    // CurrentRecordId now names this call. Openitem is cleared so a later opening without a fresh
    // hand-over falls back to CurrentRecordId.
    state.CurrentRecordId = {RecordKind::Call, qint32(call->id)};
    state.Openitem = 0;
    findChild<QLabel *>(QStringLiteral("Label3"))->setText(call->callerId);
    findChild<QLabel *>(QStringLiteral("Label4"))
        ->setText(call->time.isValid() ? CallDates::generalDateTime(call->time) : QString());
    m_note->setPlainText(call->note);

    // Without a_conn, the player and the file label are left as they were built and no recording
    // is opened.
    if (!Rights::has(QStringLiteral("a_conn"))) {
        deleteButton->setEnabled(false);
        return;
    }
    deleteButton->setEnabled(true);
    // A call with no recording disables the player and clears the file label.
    if (call->wavFile.isEmpty()) {
        m_player->setEnabled(false);
        fileLabel->clear();
        return;
    }
    m_player->setEnabled(true);
    fileLabel->setText(QStringLiteral("录音文件:") + call->wavFile);
    // Only a plain name inside the recordings folder is played.
    m_player->open(FileNames::inFolder(state.RecordFolder, call->wavFile));
}

void frmComeing::saveNote()
{
    // Starts as recordGone, so when there is no call ID (m_callId is 0) the save is skipped and
    // the dialog reports the call as gone and closes.
    Result saved = Result::failed(Reason::recordGone());
    const auto note = [&] { return CallLog::saveNote(Db::inUse(), m_callId, m_note->toPlainText()); };
    // When UnsureSave::run returns false, nothing further is shown and the dialog stays open.
    if (m_callId && !UnsureSave::run(this, saved, note))
        return;
    if (saved.error == Reason::recordGone()) {
        Messages::information(this, gone);
        close();
        return;
    }
    if (!saved) {
        Messages::saveFailed(this, saved.error);
        return;
    }
    Messages::information(this, QStringLiteral("来电内容已加入"));
    close();
}

void frmComeing::deleteCall()
{
    Db::Connection db = Db::inUse();
    // The call is read again to check it still exists and to learn its current WavFile for the
    // file deletion below.
    const auto call = m_callId ? CallLog::byId(db, m_callId) : std::nullopt;
    if (!call) {
        Messages::information(this, QStringLiteral("记录不存在，可能已被删除"));
        close();
        return;
    }
    // The player lets go of the file before it is deleted.
    m_player->close();
    const Result removed = CallLog::remove(db, call->id);
    // A row that vanished between the read and the delete is reported the same way as one that was
    // missing at the read.
    if (removed.error == Reason::recordGone()) {
        Messages::information(this, QStringLiteral("记录不存在，可能已被删除"));
        close();
        return;
    }
    if (!removed) {
        Messages::critical(this, QStringLiteral("删除失败：") + removed.error, Messages::programTitle());
        return;
    }
    // The file goes once no row names it, and only from the recordings folder.
    const QString path = FileNames::inFolder(appState().RecordFolder, call->wavFile);
    // An empty path from inFolder removes no file.
    if (!path.isEmpty())
        QFile::remove(path);
    Messages::information(this, QStringLiteral("记录已成功删除"));
    close();
}

void frmComeing::closeEvent(QCloseEvent *event)
{
    // Closing the player on every close releases the recording, whether the dialog closes through
    // its button, a save or a delete.
    m_player->close();
    event->accept();
}

QList<QWidget *> frmComeing::saveButtons() const
{
    // Lists the save and delete buttons by their object names.
    return OpeningReads::named(this, {"image1", "image2"});
}
