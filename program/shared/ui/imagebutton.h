#pragma once

#include <QAbstractButton>

// The program's command buttons are pictures that carry their word (登录,
// 保存, 关闭, ...). This button draws such a picture itself; the word is also
// its text, so it stays accessible and findable.
class ImageButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit ImageButton(const QString &word, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool m_hover = false;
};
