#pragma once

#include "shared/ui/skinneddialog.h"

// The shop's print settings: name, address, telephone, two extra receipt
// lines and the receipt font size, in the settings row of the database in
// use, so every workstation prints the same.
class CompanySet : public SkinnedDialog
{
    Q_OBJECT
public:
    explicit CompanySet(QWidget *parent = nullptr);
    QList<QWidget *> saveButtons() const override;

public slots:
    // Saves and closes; a failed write keeps the dialog open.
    bool save();

private:
    void load();
};
