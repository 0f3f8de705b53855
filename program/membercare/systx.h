#pragma once

#include "caredialog.h"

// The reminder settings: the master switch, the three kinds with their day
// counts and balance threshold. A save stores them and then switches the
// main window's reminder timer.
class systx : public CareDialog
{
    Q_OBJECT
public:
    explicit systx(QWidget *parent = nullptr);
    QList<QWidget *> saveButtons() const override;

public slots:
    void save();

private:
    void load();
};
