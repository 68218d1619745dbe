// Capture through PipeWire: by default the default output's monitor (what the desktop plays),
// never a microphone unless a node is named. A pw_thread_loop runs the stream; its process
// callback mixes each buffer down to mono and keeps it for the program's frame loop.
// Properties: docs/audio-companion.md.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct pw_thread_loop;
struct pw_context;
struct pw_core;
struct pw_stream;

namespace korvane::companion {

class PipeWireCapture {
  public:
    // `source`: a node.name or object.serial to capture; empty: the default output's monitor.
    explicit PipeWireCapture(std::string source);
    ~PipeWireCapture();
    PipeWireCapture(const PipeWireCapture&) = delete;
    PipeWireCapture& operator=(const PipeWireCapture&) = delete;

    // Connects and creates the stream, inactive. False, with the reason, when PipeWire
    // cannot be reached.
    bool connect(std::string& error);
    void disconnect();
    bool connected() const { return loop_ != nullptr; }
    // Readable once the connection to PipeWire broke (read it to clear); -1 when none.
    int brokenFd() const { return brokenFd_; }
    bool broken() const { return broken_.load(); }

    // Captures only while active (nothing is processed otherwise).
    void setActive(bool active);

    // Moves the mono samples captured since the last call into `out`; returns the stream's
    // rate (0 until a format is agreed).
    int take(std::vector<float>& out);

    // At most this much is kept between two takes; older samples are dropped.
    static constexpr std::size_t kMaxPending = 48000;

  private:
    struct Callbacks;
    friend struct Callbacks;
    void markBroken(const char* why);

    std::string source_;
    pw_thread_loop* loop_ = nullptr;
    pw_context* context_ = nullptr;
    pw_core* core_ = nullptr;
    pw_stream* stream_ = nullptr;
    struct Listeners;
    std::unique_ptr<Listeners> listeners_;
    int brokenFd_ = -1;
    std::atomic<bool> broken_{false};

    // Written on the loop's thread, read by take().
    std::mutex mutex_;
    std::vector<float> pending_;
    int rate_ = 0;
    // The loop's thread only.
    int channels_ = 0;
};

}  // namespace korvane::companion
