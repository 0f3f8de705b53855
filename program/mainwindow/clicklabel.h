#pragma once

#include <QLabel>

// A picture or caption that runs a command when clicked with the left button,
// like the toolbar's pictures and their captions.
class ClickLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ClickLabel(QWidget *parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};
