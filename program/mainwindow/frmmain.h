#pragma once

#include "listmodes.h"

#include "shared/data/listquery.h"

#include <QMainWindow>
#include <memory>

class ClickLabel;
class ListModel;
class MainCanvas;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QLockFile;
class QMenu;
class QTableView;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

// The main window of the program: navigation tree, the record grid with its
// five lists, menus and toolbar, caller banner and status row.
class frmMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit frmMain(QWidget *parent = nullptr);
    ~frmMain() override;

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

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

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
    void showList(ListMode mode, const ListQuery &query);
    void showMembersOfType(const QString &memberType);
    void nodeClicked(QTreeWidgetItem *item);
    void newRecord();
    void openAnalysis();
    void remind();

    QAction *command(const char *name) const;
    int outerWidthTwips() const;

    std::unique_ptr<QLockFile> m_instanceLock;
    MainCanvas *m_canvas = nullptr;
    QTreeWidget *m_tree = nullptr;
    QWidget *m_splitter = nullptr;
    QWidget *m_dragBar = nullptr;
    QTableView *m_grid = nullptr;
    ListModel *m_model = nullptr;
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
};
