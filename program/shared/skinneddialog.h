#pragma once

#include <QWidget>

// A modeless dialog of the program: fixed size given in twips, centred on the
// screen, close box only, painted with the dialog skin. It is a plain window
// rather than a QDialog so that Enter and Escape do nothing unless a dialog
// asks for them.
class SkinnedDialog : public QWidget
{
    Q_OBJECT
public:
    explicit SkinnedDialog(QWidget *parent = nullptr);

protected:
    // Fixes the dialog's size from its designed outer size in twips.
    void setDesignSize(int widthTwips, int heightTwips);
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    bool m_centred = false;
};
