#pragma once

#include "listmodes.h"

#include "shared/data/aside/listquery.h"
#include "shared/ui/listfailures.h"
#include "shared/ui/openingreads.h"

#include <QMainWindow>
#include <memory>

class ClickLabel;
class ListModel;
class MainCanvas;
class QAction;
class QCloseEvent;
class QComboBox;
class QLabel;
class QLineEdit;
class QLockFile;
class QMenu;
class QTableView;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class WindowWork;
namespace DatabaseBackup {
struct Said;
}

// The main window of the program: navigation tree, the record grid with its
// five lists, menus and toolbar, caller banner and status row.
class frmMain : public QMainWindow, public OpeningReads::Window
{
    Q_OBJECT
public:
    explicit frmMain(QWidget *parent = nullptr);
    ~frmMain() override;
    // The lists store nothing; the windows they open do.
    QList<QWidget *> saveButtons() const override { return {}; }

    // The list mode in the hidden box SelectFun: "CustList", "ActionList",
    // "ChanceList", "SalesList" or "ServiceList".
    QString SelectFun() const;
    void setSelectFun(const QString &mode);

    // Lays the window out for a tree `treeWidth` twips wide; the width is
    // clamped and written back.
    void SizeControls(float &treeWidth);

    // Shows a member list; `sql` gives the 22 member columns. It becomes the
    // last member query, which the export takes.
    void DataGridFresh(const ListQuery &query);
    // Shows the member list under the operator's record scope, newest first.
    void CompanyList();
    // Show the interaction, points-exchange, consumption or feedback list of
    // `sql`, which gives the columns of that list.
    void ActionList(const ListQuery &query);
    void ChanceList(const ListQuery &query);
    void SalesList(const ListQuery &query);
    void ServiceList(const ListQuery &query);

    // What the other windows ask for through the notifier.
    void showRequestedList(const QString &mode, const ListQuery &query);

    // Writes the members of the last member list to Export2excel.xlsx and
    // opens it; for administrators only.
    void Exporttoexcel();

    // Pops up the hidden menu "新建" at a place on the screen (the grid's
    // right button, and the member detail window's history lists).
    void popUpNewMenu(const QPoint &globalPos);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Asks the windows whose save is in doubt first (one kept open keeps the
    // program as it is), then offers the exit backup, closes every other
    // window and keeps the window's place; past that question the closing
    // always goes on.
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
    void buildMenus();
    void connectCommands();
    void load();
    void buildTree();
    void applyRights();
    void layoutStatusRow(int innerHeightTwips);

    // Switches the grid to a list as the menus and the tree do: mode, list and
    // the quick-search fields together.
    void switchList(ListMode mode, bool withCustomField2 = false);
    // A list: its first page read away from the window, the rest of its keys
    // (and so its count) following once it shows; a list or search under
    // way gives way to it.
    void showList(ListMode mode, const ListQuery &query);
    // A search's list: read whole away from the window. A second search
    // while one works starts nothing; any other list shown stops it.
    void showFound(ListMode mode, const ListQuery &query);
    // Reads a list by `work`, the grid empty meanwhile; stopped, it stays
    // empty.
    void readList(WindowWork *work, ListMode mode, const ListQuery &query, ListReading reading);
    // The grid's columns as `mode` shows them, its count, its first row.
    void listShown(ListMode mode);
    // The count under the grid, once the list knows it.
    void showCount();
    // Says that the list could not be read, and why.
    void listReadFailed(const QString &reason);
    void showMembersOfType(const QString &memberType);
    void nodeClicked(QTreeWidgetItem *item);
    void remind();

    // Record commands on the list shown (frmmaincommands.cpp).
    void NewRecord();
    void DeleteCurrentRecord();
    void openRecord(int row);
    void sortMembers(int column);
    void quickSearch();
    void lookUpMemberNumber();
    void exportCommand();
    void printMembers(const QString &report, const QString &notInMemberList);
    void backUpDatabase();
    void showBackupSaid(const DatabaseBackup::Said &said);
    void openHelp();
    void popUpItemChosen(const QString &item, const QString &sameAsMenuItem);
    void ExitBackup();
    // Says, after the start, that the last backup did not finish (`said`,
    // when it did not).
    void reportUnfinishedBackup(const QString &said);
    void runCloseSequence();
    // The key of the grid's current row as the list took it; 0 for none.
    qint64 currentKey() const;
    void selectFirstRow();

    QAction *command(const char *name) const;
    int outerWidthTwips() const;

    std::unique_ptr<QLockFile> m_instanceLock;
    MainCanvas *m_canvas = nullptr;
    QTreeWidget *m_tree = nullptr;
    QWidget *m_splitter = nullptr;
    QWidget *m_dragBar = nullptr;
    QTableView *m_grid = nullptr;
    ListModel *m_model = nullptr;
    WindowWork *m_listing = nullptr;
    WindowWork *m_searching = nullptr;
    WindowWork *m_lookingUp = nullptr; // the member-number box's
    std::shared_ptr<AsideWork> m_reminding; // the reminder timer's check
    QLineEdit *m_selectFun = nullptr;
    QComboBox *m_searchFields = nullptr;
    QLabel *m_operator = nullptr;
    QLabel *m_operatorIcon = nullptr;
    QLabel *m_count = nullptr;
    QTimer *m_timer = nullptr;
    QMenu *m_popup = nullptr;
    // Twips. The tree width is the splitter's place; the drag bar's top is the
    // design's until the first drag.
    float m_treeWidth = 2400;
    int m_dragBarTop;
    int m_dragBarLeft = 0;
    bool m_dragging = false;
    bool m_closing = false;
    // Where the grid stood while rows come in above its top row; -1 otherwise.
    int m_scrolledAbove = -1;
};
