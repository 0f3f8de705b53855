/*
 * Gives the pop-up menus of a cMenuBar the bar's own item sizes and item drawing, a background in
 * the bar's colour, and a raised frame. Everything else, and any item the bar declines, goes to
 * the base style. m_bar is a QPointer, so every override passes straight to the base once the bar
 * is destroyed.
 */
#include "ownerdrawnmenustyle.h"

#include "edges.h"
#include "menubar.h"
#include "olecolor.h"

#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

// A new style with the application style's name serves as the base, because QProxyStyle takes
// ownership of its base style and would otherwise take the application's own.
OwnerDrawnMenuStyle::OwnerDrawnMenuStyle(cMenuBar *bar)
    : QProxyStyle(QStyleFactory::create(QApplication::style()->name()))
    , m_bar(bar)
{
}

void OwnerDrawnMenuStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const
{
    if (m_bar && painter && element == PE_PanelMenu) {
        painter->fillRect(option->rect, OleColor::toColor(m_bar->BackgroundColor()));
        return;
    }
    if (m_bar && painter && element == PE_FrameMenu) {
        Edge::draw(*painter, option->rect, Edge::Raised);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

int OwnerDrawnMenuStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    if (m_bar && metric == PM_MenuPanelWidth)
        return 2; // room for the raised frame
    return QProxyStyle::pixelMetric(metric, option, widget);
}

QSize OwnerDrawnMenuStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size, const QWidget *widget) const
{
    if (type == CT_MenuItem && m_bar) {
        if (const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option)) {
            // When MeasureItem gives no size, the item keeps the base style's size.
            if (const std::optional<QSize> measured = m_bar->MeasureItem(widget, *item))
                return *measured;
        }
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

void OwnerDrawnMenuStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const
{
    if (element == CE_MenuItem && m_bar && painter) {
        if (const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option)) {
            if (m_bar->DrawItem(*painter, widget, *item))
                return;
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}
