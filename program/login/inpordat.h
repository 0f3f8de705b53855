#pragma once

#include "shared/ui/skinneddialog.h"

class QLineEdit;

// The first step of the member import: the Access file to import from. It
// stays loaded, hidden, while the mapping step is open, and keeps its path.
class inpordat : public SkinnedDialog
{
    Q_OBJECT
public:
    explicit inpordat(QWidget *parent = nullptr);
    QList<QWidget *> saveButtons() const override;

    // The source file as typed or chosen, blanks around it removed.
    QString sourcePath() const;

public slots:
    void browse();
    void next();

private:
    QLineEdit *m_path;
};
