#pragma once

#include <QLabel>

// The member's photo, stretched to the box. Until a photo is shown the box
// shows a placeholder carrying the faint words 暂无图片.
class PhotoBox : public QLabel
{
    Q_OBJECT
public:
    explicit PhotoBox(QWidget *parent = nullptr);

    // Shows the picture in `path`; false, with the box unchanged, when the
    // file cannot be read as a picture.
    bool showFile(const QString &path);
    void showPlaceholder();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    bool m_placeholder = true;
};
