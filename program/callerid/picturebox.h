#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

// A picture box that keeps what is drawn on it (drawn once, shown at every
// paint), drawn in whole pixels: lines include both end points, boxes are
// outlines.
class PictureBox : public QWidget
{
    Q_OBJECT
public:
    explicit PictureBox(QWidget *parent = nullptr);

    void setBackColor(const QColor &colour);
    void setForeColor(const QColor &colour);
    QColor backColor() const { return m_back; }
    QColor foreColor() const { return m_fore; }

    // Clears the drawing to the background colour.
    void cls();
    // A one-pixel line from (x1, y1) to (x2, y2) in the foreground colour.
    void line(int x1, int y1, int x2, int y2);
    // The outline of the box with these corners.
    void box(int x1, int y1, int x2, int y2);

    // What is drawn, the size of the box.
    const QImage &canvas() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void plot(int x, int y);

    mutable QImage m_canvas;
    QColor m_back;
    QColor m_fore;
};
