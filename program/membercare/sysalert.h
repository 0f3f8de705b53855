#pragma once

#include "reminderlist.h"

#include "shared/ui/skinneddialog.h"

#include <QString>

class QTreeWidget;
class QTreeWidgetItem;
class TimeSlices;
class WindowWork;

// The reminder window: every reminder due when it opens, of the four kinds,
// read away from the window (they look at every member). A double-click
// opens the member or the interaction of the row last clicked; one command
// stops the reminders until the next start.
class sysalert : public SkinnedDialog
{
    Q_OBJECT
public:
    explicit sysalert(QWidget *parent = nullptr);
    QList<QWidget *> saveButtons() const override;

public slots:
    // Opens the record of the row last clicked; nothing before a click.
    void openClicked();
    // Stops the main window's reminder timer and closes.
    void stopReminders();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void load();
    // Adds up to `count` rows of those read; how many it added.
    qsizetype addRows(qsizetype count);
    void keep(QTreeWidgetItem *row);

    QTreeWidget *m_list;
    WindowWork *m_reading;
    TimeSlices *m_adding;
    QList<ReminderList::Row> m_rows; // read, on their way into the list
    QString m_key;
    QString m_kind;
};
