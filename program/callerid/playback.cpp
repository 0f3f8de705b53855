/*
 * Plays recordings through Qt Multimedia behind the Player interface, and lets another Service
 * take its place. create() asks whichever service is installed for a new player.
 */
#include "playback.h"

#include "shared/data/state/replaceableservice.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>

namespace Playback {
namespace {

// The media stack is only started for a file that is to be played, so a call
// without a recording never touches the sound system.
class MultimediaPlayer : public Player
{
public:
    void setFile(const QString &path) override
    {
        // An empty path before anything was played has nothing to let go of, so the media stack
        // stays unstarted.
        if (path.isEmpty() && !m_player)
            return;
        QMediaPlayer &player = media();
        player.stop();
        player.setSource(path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path));
    }
    void play() override { media().play(); }
    // Before the first setFile or play there is no player, so pause, stop and setPosition do
    // nothing.
    void pause() override
    {
        if (m_player)
            m_player->pause();
    }
    void stop() override
    {
        if (m_player)
            m_player->stop();
    }
    void setPosition(qint64 ms) override
    {
        if (m_player)
            m_player->setPosition(ms);
    }
    void setVolume(int percent) override
    {
        // The volume is clamped and kept, so that it also reaches an output created later: 50
        // becomes 0.5 and 150 becomes 1.0.
        m_volume = float(qBound(0, percent, 100)) / 100.0f;
        if (m_output)
            m_output->setVolume(m_volume);
    }

private:
    QMediaPlayer &media()
    {
        if (!m_player) {
            // The output is made and set up before the player is joined to it. The connections use
            // this object as their context, so they end with it.
            m_output = std::make_unique<QAudioOutput>();
            m_output->setVolume(m_volume);
            m_player = std::make_unique<QMediaPlayer>();
            m_player->setAudioOutput(m_output.get());
            connect(m_player.get(), &QMediaPlayer::positionChanged, this, &Player::positionChanged);
            connect(m_player.get(), &QMediaPlayer::durationChanged, this, &Player::durationChanged);
            connect(m_player.get(), &QMediaPlayer::playbackStateChanged, this,
                    [this](QMediaPlayer::PlaybackState state) { emit playingChanged(state == QMediaPlayer::PlayingState); });
            connect(m_player.get(), &QMediaPlayer::errorOccurred, this,
                    [this](QMediaPlayer::Error, const QString &text) { emit failed(text); });
        }
        return *m_player;
    }

    float m_volume = 0.5f;
    // The player goes before the output it plays to.
    std::unique_ptr<QAudioOutput> m_output;
    std::unique_ptr<QMediaPlayer> m_player;
};

class MultimediaService : public Service
{
public:
    std::unique_ptr<Player> create() override { return std::make_unique<MultimediaPlayer>(); }
};

using Slot = ReplaceableService<Service, MultimediaService>;

} // namespace

// The service is handed on to ReplaceableService, and its answer is returned unchanged.
std::unique_ptr<Service> install(std::unique_ptr<Service> service)
{
    return Slot::install(std::move(service));
}

std::unique_ptr<Player> create()
{
    return Slot::get().create();
}

} // namespace Playback
