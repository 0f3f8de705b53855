#pragma once

#include "playback.h"

#include <QWidget>

class QLabel;
class QSlider;
class QToolButton;

// The player of the call detail dialog: play and pause, stop, a position bar
// and the time, over a Playback player. A file given to it starts at once;
// a file it cannot play is reported in its own display, never in a box.
class RecordingPlayer : public QWidget
{
    Q_OBJECT
public:
    explicit RecordingPlayer(QWidget *parent = nullptr);
    ~RecordingPlayer() override;

    // Plays `path` from the start; an empty path shows no file.
    void open(const QString &path);
    // Stops and lets go of the file, so that it can be deleted.
    void close();

    QString file() const { return m_file; }
    bool isPlaying() const { return m_playing; }
    QString statusText() const;

private:
    void showTime();

    std::unique_ptr<Playback::Player> m_player;
    QString m_file;
    bool m_playing = false;
    qint64 m_position = 0;
    qint64 m_duration = 0;
    QToolButton *m_play;
    QToolButton *m_stop;
    QSlider *m_bar;
    QLabel *m_time;
    QLabel *m_status;
};
