#pragma once

#include <QList>
#include <QTabWidget>
#include <QVariant>

class QTreeWidget;
class QTreeWidgetItem;
class TimeSlices;
class WindowWork;

// The member detail dialog's six history lists (SSTab1 with ListView1 to
// ListView6). A list is read again, away from the window, each time its tab
// is chosen (a read under way gives way to it); a click on a column header
// sorts it; a double-click opens the row's record where the list has a
// detail dialog.
class MemberHistoryTabs : public QTabWidget
{
    Q_OBJECT
public:
    explicit MemberHistoryTabs(QWidget *parent = nullptr);

    // The member whose history the lists show; fills the list shown.
    void setMember(qint64 memberId);
    // Reads the list of the tab shown again.
    void fillCurrent();

    QTreeWidget *list(int tab) const;

signals:
    // The right mouse button went down on a list (global position).
    void menuRequested(const QPoint &globalPos);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fill(int tab);
    // Shows the rows read for `tab`, a slice at a time (addRows()), sorted
    // as the tab's header asked once they are in (rowsIn()).
    void showRows(int tab, QList<QVariantList> rows);
    qsizetype addRows(qsizetype count);
    void rowsIn();
    void sortByHeader(int tab, int column);
    void openRow(int tab, QTreeWidgetItem *item);

    struct SortState
    {
        bool on = false;
        int column = 0;
        Qt::SortOrder order = Qt::AscendingOrder;
    };

    qint64 m_memberId = 0;
    QList<QTreeWidget *> m_lists;
    WindowWork *m_reading = nullptr;
    TimeSlices *m_adding = nullptr;
    QList<QVariantList> m_rows; // read, on their way into the list of m_rowsTab
    int m_rowsTab = 0;
    QList<SortState> m_sort;
};
