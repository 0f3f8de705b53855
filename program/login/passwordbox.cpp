/*
 * Makes a QLineEdit hide its text behind a chosen character: a proxy style answers the
 * password-character hint and passes every other hint to the base style.
 */
#include "passwordbox.h"

#include <QLineEdit>
#include <QProxyStyle>

namespace {

class MaskStyle : public QProxyStyle
{
public:
    explicit MaskStyle(QChar mask)
        : m_mask(mask)
    {
    }

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return m_mask.unicode();
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

private:
    QChar m_mask;
};

} // namespace

namespace PasswordBox {

void mask(QLineEdit *box, QChar mask)
{
    box->setEchoMode(QLineEdit::Password);
    auto *style = new MaskStyle(mask);
    // Parented to the box, the style is deleted along with it.
    style->setParent(box);
    box->setStyle(style);
}

} // namespace PasswordBox
