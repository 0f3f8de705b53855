#include "wholefigure.h"

#include <QEvent>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

#include <cmath>

namespace WholeFigure {

namespace {

// What QLineEdit keeps free on each side of its text, within its contents.
constexpr int lineEditMargin = 2;

// The width a text takes in a font, its widest line.
int widthOf(const QFont &font, const QString &text)
{
    const QFontMetricsF metrics(font);
    double widest = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return int(std::ceil(widest));
}

// Fits the font of one control to its text.
class Keeper final : public QObject
{
public:
    explicit Keeper(QWidget *control)
        : QObject(control)
        , m_control(control)
    {
        setObjectName(name());
        takeFont();
        control->installEventFilter(this);
    }

    static Keeper *of(const QWidget *control)
    {
        return static_cast<Keeper *>(control->findChild<QObject *>(name(), Qt::FindDirectChildrenOnly));
    }

    const QFont &ownFont() const { return m_font; }

    void fit()
    {
        const QString text = shownText();
        const int space = roomOf();
        QFont wanted = m_font;
        if (!text.isEmpty() && space > 0 && widthOf(m_font, text) > space) {
            // From the size in proportion down, until the whole text fits.
            const int pixels = QFontInfo(m_font).pixelSize();
            int size = std::min(pixels - 1, int(pixels * double(space) / widthOf(m_font, text)));
            wanted.setPixelSize(std::max(size, 1));
            while (size > 1 && widthOf(wanted, text) > space)
                wanted.setPixelSize(--size);
        }
        if (wanted == m_font) {
            if (m_shrunk)
                apply(m_given, false);
        } else if (wanted != m_control->font()) {
            apply(wanted, true);
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_control)
            return false;
        switch (event->type()) {
        case QEvent::FontChange:
            // A font set from outside is the one to show the text in.
            if (!m_applying) {
                takeFont();
                fit();
            }
            break;
        case QEvent::Resize:
        case QEvent::StyleChange:
        case QEvent::Show:
        case QEvent::Paint: // a label's text is set without a word
            fit();
            break;
        default:
            break;
        }
        return false;
    }

private:
    static QString name() { return QStringLiteral("WholeFigure"); }

    QString shownText() const
    {
        if (const auto *box = qobject_cast<const QLineEdit *>(m_control))
            return box->displayText();
        const auto *label = static_cast<const QLabel *>(m_control);
        if (label->wordWrap() || Qt::mightBeRichText(label->text()))
            return {};
        return label->text();
    }

    int roomOf() const
    {
        if (const auto *box = qobject_cast<const QLineEdit *>(m_control))
            return room(box);
        return room(static_cast<const QLabel *>(m_control));
    }

    void takeFont()
    {
        m_font = m_control->font();
        m_given = m_control->testAttribute(Qt::WA_SetFont) ? m_control->font() : QFont();
        m_shrunk = false;
    }

    void apply(const QFont &font, bool shrunk)
    {
        m_applying = true;
        m_control->setFont(font);
        m_applying = false;
        m_shrunk = shrunk;
    }

    QWidget *m_control;
    QFont m_font;  // the control's own font, the text's largest size
    QFont m_given; // as it was set on the control; none: the inherited one
    bool m_shrunk = false;
    bool m_applying = false;
};

// A keeper for the control, fitted at once; none when it has one.
Keeper *keepControl(QWidget *control)
{
    if (Keeper::of(control))
        return nullptr;
    auto *keeper = new Keeper(control);
    keeper->fit();
    return keeper;
}

} // namespace

void keep(QLineEdit *box)
{
    if (Keeper *keeper = keepControl(box))
        QObject::connect(box, &QLineEdit::textChanged, keeper, &Keeper::fit);
}

void keep(QLabel *label)
{
    keepControl(label);
}

bool keeps(const QWidget *control)
{
    return Keeper::of(control) != nullptr;
}

void setText(QLabel *label, const QString &text)
{
    label->setText(text);
    if (Keeper *keeper = Keeper::of(label))
        keeper->fit();
}

QFont font(const QWidget *control)
{
    const Keeper *keeper = Keeper::of(control);
    return keeper ? keeper->ownFont() : control->font();
}

int room(const QLineEdit *box)
{
    QStyleOptionFrame option;
    option.initFrom(box);
    option.rect = box->contentsRect();
    option.lineWidth = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    if (box->isReadOnly())
        option.state |= QStyle::State_ReadOnly;
    option.features = QStyleOptionFrame::None;
    const QRect contents =
        box->style()->subElementRect(QStyle::SE_LineEditContents, &option, box).marginsRemoved(box->textMargins());
    return contents.width() - 2 * lineEditMargin - 1;
}

int room(const QLabel *label)
{
    return label->contentsRect().width() - 2 * label->margin();
}

} // namespace WholeFigure
