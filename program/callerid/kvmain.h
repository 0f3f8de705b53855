#pragma once

#include <QString>
#include <QWidget>

// The caller-ID window. The main window loads it hidden at start; other
// windows read the numbers of the calls it handled.
class KvMain : public QWidget
{
    Q_OBJECT
public:
    explicit KvMain(QWidget *parent = nullptr);

    // The number of the last incoming call handled (digits only, outside-line
    // digit removed); empty until a call has been handled.
    QString PhoneID;
    // The cleaned number of the current call.
    QString TelNo;
    // The time of the row picked in the call list, for the call detail dialog.
    QString Openitem;
};
