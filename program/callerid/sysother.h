#pragma once

#include "shared/ui/skinneddialog.h"

// "录音及外线设置": whether calls are recorded, after how many days the
// login deletes recordings, the recordings' folder, the outside-line digit
// and the number filter, all in the settings row of the database in use.
class sysOther : public SkinnedDialog
{
    Q_OBJECT
public:
    explicit sysOther(QWidget *parent = nullptr);
    QList<QWidget *> saveButtons() const override;

public slots:
    void save();         // command1
    void browseFolder(); // Command3

private:
    void load();
};
