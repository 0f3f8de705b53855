#pragma once

#include "shared/ui/skinneddialog.h"

#include <QList>

class QCheckBox;
class QComboBox;
class QLineEdit;
class ImageButton;

// The second step of the member import: the source table and, for each of 17
// member columns, the source column that feeds it. A field list moves over
// the box that has the focus and writes the column picked into it. Its start
// button runs the import.
class inpordatnex : public SkinnedDialog
{
    Q_OBJECT
public:
    explicit inpordatnex(QWidget *parent = nullptr);
    QList<QWidget *> saveButtons() const override;

public slots:
    // Lists the columns of the table chosen in the table list.
    void listColumns();
    // Fills the mapping of a source in this program's own format, or clears it.
    void ownFormatClicked(bool ticked);
    void startImport();
    void back();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void listTables();
    void moveFieldList(QLineEdit *box);
    void writePick();
    QString sourcePath() const;

    QComboBox *m_tables;
    QComboBox *m_fields;
    QCheckBox *m_ownFormat;
    ImageButton *m_start;
    QList<QLineEdit *> m_boxes; // in the order picks are written
};
