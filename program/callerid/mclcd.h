#pragma once

#include <QColor>
#include <QPointer>
#include <QString>

class PictureBox;

// Draws a short text of digits and colons as seven-segment digits on a
// picture box, like a small LCD. The digit height follows from the box's
// height; every write clears the box and draws the whole text again.
class mcLCD
{
public:
    // Binds the display to `box`; called once, before anything else.
    void NewLCD(PictureBox *box);

    void setBackColor(const QColor &colour);
    void setForeColor(const QColor &colour);
    // Clears the box and draws `text`: ':' as a colon, any other character as
    // the digit it reads as (a blank, a sign or a point read as 0).
    void setCaption(const QString &text);

    int digitWidth() const { return m_width; }
    int digitHeight() const { return m_height; }

private:
    void drawDigit(int digit);
    void drawSegment(int segment);

    qint16 m_left = 2;
    qint16 m_top = 2;
    qint16 m_width = 0;
    qint16 m_height = 0;
    QPointer<PictureBox> m_box;
};
