/*
 * Shows a recording's name, play and stop buttons, a position bar and the elapsed and total time,
 * all over a Playback player. The buttons and the bar send commands to the player. The player's
 * signals update the cached position, duration and playing state, and those drive the bar, the
 * time label and the play icon.
 */
#include "recordingplayer.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QSlider>
#include <QStyle>
#include <QToolButton>

namespace {

QString clock(qint64 ms)
{
    // Minutes are not wrapped into hours: 3723000 ms gives "62:03".
    const qint64 s = ms / 1000;
    return QStringLiteral("%1:%2").arg(s / 60, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

RecordingPlayer::RecordingPlayer(QWidget *parent)
    : QWidget(parent)
    , m_player(Playback::create())
    , m_play(new QToolButton(this))
    , m_stop(new QToolButton(this))
    , m_bar(new QSlider(Qt::Horizontal, this))
    , m_time(new QLabel(this))
    , m_status(new QLabel(this))
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(32, 32, 32));
    pal.setColor(QPalette::WindowText, QColor(200, 230, 255));
    setPalette(pal);

    m_play->setObjectName(QStringLiteral("play"));
    m_stop->setObjectName(QStringLiteral("stop"));
    m_play->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    m_stop->setIcon(style()->standardIcon(QStyle::SP_MediaStop));
    m_play->setToolTip(QStringLiteral("播放/暂停"));
    m_stop->setToolTip(QStringLiteral("停止"));
    m_bar->setObjectName(QStringLiteral("position"));
    m_time->setObjectName(QStringLiteral("time"));
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setAlignment(Qt::AlignCenter);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setSpacing(4);
    grid->addWidget(m_status, 0, 0, 1, 4);
    grid->addWidget(m_play, 1, 0);
    grid->addWidget(m_stop, 1, 1);
    grid->addWidget(m_bar, 1, 2);
    grid->addWidget(m_time, 1, 3);

    m_player->setVolume(50);
    // The same button pauses or plays, going by m_playing, which only the playingChanged signal
    // sets; with no file open, a click does nothing.
    connect(m_play, &QToolButton::clicked, this, [this] {
        if (m_playing)
            m_player->pause();
        else if (!m_file.isEmpty())
            m_player->play();
    });
    connect(m_stop, &QToolButton::clicked, this, [this] { m_player->stop(); });
    // The bar's range is the duration in milliseconds, so its value is a position in milliseconds.
    connect(m_bar, &QSlider::sliderMoved, this, [this](int ms) { m_player->setPosition(ms); });
    connect(m_player.get(), &Playback::Player::positionChanged, this, [this](qint64 ms) {
        m_position = ms;
        // While the user holds the slider, the player's updates leave it alone, so that it does
        // not jump back under the mouse.
        if (!m_bar->isSliderDown())
            m_bar->setValue(int(ms));
        showTime();
    });
    connect(m_player.get(), &Playback::Player::durationChanged, this, [this](qint64 ms) {
        m_duration = ms;
        // Durations beyond the range of int are cut off by the cast.
        m_bar->setRange(0, int(ms));
        showTime();
    });
    connect(m_player.get(), &Playback::Player::playingChanged, this, [this](bool playing) {
        m_playing = playing;
        m_play->setIcon(style()->standardIcon(playing ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
    });
    connect(m_player.get(), &Playback::Player::failed, this,
            [this](const QString &reason) { m_status->setText(QStringLiteral("无法播放：") + reason); });
    // Opening nothing sets the starting display: an empty status and "00:00/00:00".
    open(QString());
}

RecordingPlayer::~RecordingPlayer()
{
    // The file is let go while m_player still exists; the member is destroyed only after this body
    // runs.
    close();
}

void RecordingPlayer::open(const QString &path)
{
    m_file = path;
    // The position, duration and bar are reset before the new source is set, so none of the last
    // file's figures stay on view.
    m_position = m_duration = 0;
    m_bar->setRange(0, 0);
    m_status->setText(path.isEmpty() ? QString() : QFileInfo(path).fileName());
    showTime();
    m_player->setFile(path);
    if (!path.isEmpty()) {
        // Play is still asked for a file that does not exist; the status shows the missing name in
        // place of the file name.
        if (!QFileInfo::exists(path))
            m_status->setText(QStringLiteral("找不到文件：") + QFileInfo(path).fileName());
        m_player->play();
    }
}

void RecordingPlayer::close()
{
    m_player->stop();
    m_player->setFile(QString());
    m_file.clear();
    // This is set here rather than waiting for playingChanged, so isPlaying() is false as soon as
    // close returns.
    m_playing = false;
}

QString RecordingPlayer::statusText() const
{
    return m_status->text();
}

void RecordingPlayer::showTime()
{
    m_time->setText(clock(m_position) + QLatin1Char('/') + clock(m_duration));
}
