#pragma once

#include "shared/ui/skinneddialog.h"

class QPlainTextEdit;
class RecordingPlayer;

// One logged call: its number, its time, the operator's note and, for
// operators with the recording right, its recording in a player. The dialog
// takes its call once, by its ID, when it loads (the call the caller-ID
// window's list handed over, else the call in CurrentRecordId), and saves and
// deletes that call whatever is handed over later.
class frmComeing : public SkinnedDialog
{
    Q_OBJECT
public:
    explicit frmComeing(QWidget *parent = nullptr);
    QList<QWidget *> saveButtons() const override;

    // The call shown; 0 when the load found none.
    qint64 currentCall() const { return m_callId; }

public slots:
    void saveNote();   // image1
    void deleteCall(); // image2

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void load();

    qint64 m_callId = 0;
    QPlainTextEdit *m_note = nullptr;
    RecordingPlayer *m_player = nullptr;
};
