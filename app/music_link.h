#pragma once

#include <cstdint>
#include <functional>
#include <stop_token>

// The window's link to the sound-analysis companion, without the bus in sight (the window
// code stays free of Qt; app/audio_daemon.h is the real one).
namespace korvane::app {

class MusicLink {
  public:
    // Runs a task on the window's thread and waits for it; false when stopped first.
    using Wake = std::function<bool(std::function<void()>, std::stop_token)>;

    virtual ~MusicLink() = default;
    // Starts the companion when it does not run.
    virtual void StartIfNeeded() = 0;
    virtual void ConnectDaemon() = 0;
    virtual void Send(int code, std::int64_t value) = 0;
    virtual void SendStyleColour(int red, int green, int blue) = 0;
    virtual void Close() = 0;
    virtual void Watch(std::stop_token stop, const Wake& wake) = 0;
};

}  // namespace korvane::app
