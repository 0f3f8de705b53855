#pragma once

#include "openingreads.h"

#include <QWidget>

class QLabel;

// A modeless dialog of the program: its caption and fixed size given in the
// design's twips, centred on the screen, close box only, kept out of the task
// bar, painted with the dialog skin. Its two hidden picture holders take the
// skin's pictures at every paint. It is a plain window rather than a QDialog
// so that Enter and Escape do nothing unless a dialog asks for them. Each
// dialog names the buttons that store what it read (OpeningReads).
class SkinnedDialog : public QWidget, public OpeningReads::Window
{
    Q_OBJECT
public:
    SkinnedDialog(const QString &caption, int widthTwips, int heightTwips, const char *headerHolder = "Image1",
                  const char *footerHolder = "Image2", QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QLabel *m_headerHolder;
    QLabel *m_footerHolder;
    bool m_centred = false;
};
