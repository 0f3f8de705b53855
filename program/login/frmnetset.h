#pragma once

#include "shared/ui/skinneddialog.h"

class QLineEdit;
class QRadioButton;
class ImageButton;

// The work mode dialog: whether this machine is a workstation, the server or
// stand-alone, and for a workstation the server's shared folder. Written into
// the local settings row; the login reads it at the next start.
class frmNetSet : public SkinnedDialog
{
    Q_OBJECT
public:
    explicit frmNetSet(QWidget *parent = nullptr);
    QList<QWidget *> saveButtons() const override;

public slots:
    void testShare();
    void save();

private:
    void load();
    void modeChosen();
    QString chosenMode() const;

    QRadioButton *m_workstation;
    QRadioButton *m_server;
    QRadioButton *m_standAlone;
    QLineEdit *m_share;
    ImageButton *m_test;
};
