#pragma once

#include <QObject>
#include <QString>
#include <memory>

// Plays one recording. The program plays through Qt Multimedia; tests install
// a stand-in, so that no sound device is needed.
namespace Playback {

class Player : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The file to play; an empty path lets go of the current one.
    virtual void setFile(const QString &path) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    virtual void setPosition(qint64 ms) = 0;
    // 0 to 100.
    virtual void setVolume(int percent) = 0;

signals:
    void positionChanged(qint64 ms);
    void durationChanged(qint64 ms);
    void playingChanged(bool playing);
    // The player's own words on a file it cannot play.
    void failed(const QString &reason);
};

class Service
{
public:
    virtual ~Service() = default;
    virtual std::unique_ptr<Player> create() = 0;
};

// Replaces the service; the previous one is returned. Null: Qt Multimedia again.
std::unique_ptr<Service> install(std::unique_ptr<Service> service);

std::unique_ptr<Player> create();

} // namespace Playback
