#pragma once

#include <QWidget>

// The caller-ID window. The main window loads it hidden at start; the numbers
// of the calls it handles go into the application state (PhoneID, TelNo).
class KvMain : public QWidget
{
    Q_OBJECT
public:
    explicit KvMain(QWidget *parent = nullptr);
};
