#include "playback.h"

#include "shared/data/replaceableservice.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>

namespace Playback {
namespace {

class MultimediaPlayer : public Player
{
public:
    MultimediaPlayer()
    {
        m_player.setAudioOutput(&m_output);
        connect(&m_player, &QMediaPlayer::positionChanged, this, &Player::positionChanged);
        connect(&m_player, &QMediaPlayer::durationChanged, this, &Player::durationChanged);
        connect(&m_player, &QMediaPlayer::playbackStateChanged, this,
                [this](QMediaPlayer::PlaybackState state) { emit playingChanged(state == QMediaPlayer::PlayingState); });
        connect(&m_player, &QMediaPlayer::errorOccurred, this,
                [this](QMediaPlayer::Error, const QString &text) { emit failed(text); });
    }

    void setFile(const QString &path) override
    {
        m_player.stop();
        m_player.setSource(path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path));
    }
    void play() override { m_player.play(); }
    void pause() override { m_player.pause(); }
    void stop() override { m_player.stop(); }
    void setPosition(qint64 ms) override { m_player.setPosition(ms); }
    void setVolume(int percent) override { m_output.setVolume(float(qBound(0, percent, 100)) / 100.0f); }

private:
    QAudioOutput m_output;
    QMediaPlayer m_player;
};

class MultimediaService : public Service
{
public:
    std::unique_ptr<Player> create() override { return std::make_unique<MultimediaPlayer>(); }
};

using Slot = ReplaceableService<Service, MultimediaService>;

} // namespace

std::unique_ptr<Service> install(std::unique_ptr<Service> service)
{
    return Slot::install(std::move(service));
}

std::unique_ptr<Player> create()
{
    return Slot::get().create();
}

} // namespace Playback
