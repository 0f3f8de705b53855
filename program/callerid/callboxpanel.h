#pragma once

#include "shared/ui/openingreads.h"

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class SimulatedCallBox;

// "模拟来电": the control panel of the simulated call box, for trying the
// caller-ID windows without a box: a caller rings with a number, the handset
// is lifted and put down, the caller hangs up, keys are pressed.
class CallBoxPanel : public QWidget, public OpeningReads::Window
{
    Q_OBJECT
public:
    explicit CallBoxPanel(QWidget *parent = nullptr);
    QList<QWidget *> saveButtons() const override;

private:
    void drive(bool done);
    void showLines();
    int channel() const;

    QPointer<SimulatedCallBox> m_box;
    QComboBox *m_line;
    QLineEdit *m_number;
    QCheckBox *m_dtmf;
    QLineEdit *m_keys;
    QLabel *m_state;
};
