#pragma once

#include "lookuplistedit.h"

#include "shared/ui/skinneddialog.h"

class LookupListModel;
class QLineEdit;
class QTableView;

// The template of the lookup list editors: an add row at the top (a name box,
// perhaps number boxes, and 新建), the whole list in a grid whose values are
// changed in place, and 删除 and 关闭 at the bottom.
class LookupListEditor : public SkinnedDialog
{
    Q_OBJECT
public:
    // Reads the list again into the grid.
    void DataGridFresh();
    QList<QWidget *> saveButtons() const override;

public slots:
    void addRow();
    void deleteRow();

protected:
    struct NumberControl
    {
        const char *box;
        const char *label;
        const char *caption;
        const char *start;
    };
    struct GridColumn
    {
        const char *caption;
        int widthTwips;
    };
    struct Design
    {
        const char *caption;
        int widthTwips;
        int heightTwips;
        const LookupListEdit::ListDef &list;
        const char *nameCaption;
        QList<NumberControl> numberBoxes; // further columns of an add, in list order
        QList<GridColumn> gridColumns; // the list's columns after the key
        const char *added;
    };
    LookupListEditor(const Design &design, QWidget *parent);

private:
    // Tells why an add or a change was not written.
    void refused(const QString &reason);

    const LookupListEdit::ListDef &m_list;
    QString m_added;
    QList<GridColumn> m_gridColumns;
    QLineEdit *m_name;
    QList<QLineEdit *> m_numbers;
    QTableView *m_grid;
    LookupListModel *m_model;
};
