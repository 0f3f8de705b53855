#pragma once

#include "shared/data/aside/listquery.h"
#include "shared/ui/skinneddialog.h"

class QComboBox;
class QLineEdit;
class QTableView;
class MemberGridModel;
class WindowWork;

// The member picker, one for the whole program: lists the members in the
// operator's record scope, searches one field, and hands the chosen member
// to every open, shown dialog that takes one (Notifier::memberPicked).
class frmSelectKH : public SkinnedDialog
{
    Q_OBJECT
public:
    explicit frmSelectKH(QWidget *parent = nullptr);
    QList<QWidget *> saveButtons() const override;

public slots:
    void search();
    // Hands on the member of the current row and closes; with an empty list
    // nothing is handed on.
    void choose();

private:
    // Reads the list away from the window: empty meanwhile, and after a stop.
    void showMembers(const ListQuery &query);

    QComboBox *m_field = nullptr;
    QLineEdit *m_key = nullptr;
    QTableView *m_grid = nullptr;
    MemberGridModel *m_model = nullptr;
    WindowWork *m_reading = nullptr; // the list, away from the window
};
