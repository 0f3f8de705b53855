#pragma once

#include <QWidget>

// The client area of the main window: its background colour and the top,
// bottom and toolbar bands, drawn from bmp/top.bmp, bottom.bmp and
// toolbg.bmp beside the program, read again at every paint.
class MainCanvas : public QWidget
{
    Q_OBJECT
public:
    explicit MainCanvas(QWidget *parent = nullptr);

    static QColor background(); // RGB 220, 244, 248

    // What the window's border, caption and menu bar add to this area's height.
    void setOuterExtraHeight(int pixels) { m_outerExtra = pixels; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_outerExtra = 0;
};
