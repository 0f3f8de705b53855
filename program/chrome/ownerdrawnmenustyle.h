#pragma once

#include <QPointer>
#include <QProxyStyle>

class cMenuBar;

// The style that a drawn menu bar gives the pop-ups it prepares: the bar
// measures and draws their items, on the bar's background inside a raised
// frame; everything else is the application's style.
class OwnerDrawnMenuStyle : public QProxyStyle
{
    Q_OBJECT
public:
    explicit OwnerDrawnMenuStyle(cMenuBar *bar);

    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size, const QWidget *widget) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override;

private:
    QPointer<cMenuBar> m_bar;
};
