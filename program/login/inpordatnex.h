#pragma once

#include "memberimport.h"

#include "shared/ui/skinneddialog.h"

#include <QList>

class QCheckBox;
class QComboBox;
class QLineEdit;
class ImageButton;
class WindowWork;

// The second step of the member import: the source table and, for each of 17
// member columns, the source column that feeds it. A field list moves over
// the box that has the focus and writes the column picked into it. Its start
// button runs the import, away from the window's thread: the box says how
// many rows are done and stops it (the import then adds nothing).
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
    // Not while an import runs: it is asked to end, and says what it did.
    void closeEvent(QCloseEvent *event) override;

private:
    void listTables();
    void moveFieldList(QLineEdit *box);
    void writePick();
    QString sourcePath() const;
    void finishImport(const MemberImport::Outcome &outcome);

    QComboBox *m_tables;
    QComboBox *m_fields;
    QCheckBox *m_ownFormat;
    ImageButton *m_start;
    WindowWork *m_work = nullptr;
    QList<QLineEdit *> m_boxes; // in the order picks are written
};
