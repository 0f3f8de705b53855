#pragma once

#include "calllog.h"
#include "daycalllist.h"
#include "mclcd.h"

#include "shared/data/saves/result.h"
#include "shared/ui/openingreads.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <memory>

class CallBox;
class CallBoxPoller;
class KvNewNo;
class cTAPILine;
class QLabel;
class QLineEdit;
class QTableWidget;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class WindowWork;

// The caller-ID window: a small borderless window listing the calls of one
// day, with the month, the day and the day's number of calls on
// seven-segment displays. The main window loads it hidden at start and shows
// it from "来电记录". It is also the home of call detection: its load starts
// the configured call box, whose queue its timer drains, and every caller
// number the box reads is logged, matched to a member and popped up here.
// With a modem configured it also opens the modem's line, and each caller
// the line reports is added to the list and logged (no pop-up).
class KvMain : public QWidget, public OpeningReads::Window
{
    Q_OBJECT
public:
    explicit KvMain(QWidget *parent = nullptr);
    ~KvMain() override;
    // The call list stores nothing; a call's note is kept in its own window.
    QList<QWidget *> saveButtons() const override { return {}; }

    // Refills the list, the count box and the count display with the calls of
    // the day `day` names (in the day box's form), read away from the window:
    // empty, without a count, meanwhile (and when stopped), and a read under
    // way gives way to it.
    void FillDayCallList(const QString &day);

    // A caller-ID reading of the call box: logs the call, pops up the member
    // or the new-number form and fills the main window's caller banner.
    void HandleIncomingNumber(const QString &text);

    // A caller reported by the modem line: a row in the list with the member
    // whose phone numbers contain the number ("临时客户" for none), a row in
    // the call log, the number on the year display and the new count. The
    // callers the line reports at once (a burst of blocks in one read) are
    // logged together, in one transaction, once the line has handed them all.
    void tapiline_InfoCallerID(const QString &cid);
    // The modem line closed: a default wait that is running ends, and the
    // operator hears of the missed call.
    void tapiline_LineClose();

    // What the window says of a modem line that does not listen (empty
    // while it listens, or with no modem).
    QString lineNote() const;

    // The clock display shows the time of day.
    void ShowClockTime();

    // The settings' RecordFlag as the last handled number found it: "1" means
    // calls are recorded when the line is lifted.
    QString RecordFlag() const { return m_recordFlag; }
    // The time of the latest call that came by a modem line, which the
    // new-number form shows until it writes its own time.
    QString Ldtime() const { return m_ldtime; }
    void setLdtime(const QString &time) { m_ldtime = time; }

    // The call box in use, or null when none is configured or it failed.
    CallBox *callBox() const { return m_box.get(); }
    CallBoxPoller *poller() const { return m_poller; }
    // What the start of call detection said ("" while it runs well).
    QString detectionStatus() const { return m_detectionStatus; }
    // The modem line, or null when no modem is configured (or it was deleted).
    cTAPILine *tapiline() const;

    // The five displays: month, day, call count, year (and a modem caller's
    // number), clock.
    mcLCD &monthDisplay() { return m_month; }
    mcLCD &dayDisplay() { return m_day; }
    mcLCD &countDisplay() { return m_count; }
    mcLCD &yearDisplay() { return m_year; }
    mcLCD &clockDisplay() { return m_clock; }

public slots:
    void showToday();
    void showPreviousDay();
    void showNextDay();
    // The simulated box's control panel, when that box is in use.
    void openCallBoxPanel();

protected:
    void closeEvent(QCloseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void load();
    void startDetection();
    void startModem();
    void stopDetection(const QString &reason);
    void showDayOffset(int days);
    void showDayCalls(const QList<DayCallList::Row> &rows);
    void sortByColumn(int column);
    void fitCallColumns();
    // The note on a line that does not listen; a modem that refuses caller
    // ID is also said once in a box, with what to check.
    void showLineState(quint32 failure);
    void sayLineTrouble(quint32 failure);
    // Says a call's member that could not be read (`readError`), else a call
    // that could not be logged.
    void sayCallTrouble(const QString &readError, const Result &logged);
    // Logs the modem callers listed and not yet logged, and gives their rows
    // their calls' IDs; says any trouble when `say`.
    void logModemCalls(bool say = true);
    void setStatusCell(int channel, int column, const QString &text);
    QString statusCell(int channel, int column) const;
    KvNewNo *openNewNumberForm();

    QTreeWidget *m_list = nullptr;
    QLabel *m_lineNote = nullptr;
    QRect m_lineNoteFoot; // the note's place as designed, at the foot of the list
    QLineEdit *m_dayBox = nullptr;
    QLineEdit *m_countBox = nullptr;
    QTableWidget *m_statusGrid = nullptr;
    QTimer *m_timer = nullptr;
    mcLCD m_month, m_day, m_count, m_year, m_clock;

    std::unique_ptr<CallBox> m_box;
    CallBoxPoller *m_poller = nullptr;
    QString m_detectionStatus;
    QPointer<cTAPILine> m_tapiline;
    bool m_refusalSaid = false; // the box on a modem refusing caller ID came
    QString m_recordFlag;
    QString m_ldtime;
    QList<QPointer<KvNewNo>> m_newNumberForms;

    // The calls listed but not yet written, each with its row.
    struct Unlogged
    {
        QList<QTreeWidgetItem *> rows;
        QList<CallLog::ModemCall> calls;
    };
    Unlogged m_unlogged;
    QString m_unloggedReadTrouble; // the first of them whose member could not be read

    WindowWork *m_dayReading = nullptr;
    bool m_readAgain = false; // a caller came while the day was read

    int m_sortColumn = -1;
    bool m_descending = false;
};
