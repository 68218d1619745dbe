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
    // A new stream in place of one that failed (the connection stays).
    bool recreateStream(std::string& error);

    enum class Trouble {
        None,
        Lost,          // the connection to PipeWire ended: connect() again later
        StreamFailed,  // PipeWire (or its session manager) failed the stream
    };
    // Readable when trouble came (eventfd); -1 while not connected.
    int troubleFd() const { return troubleFd_; }
    // What happened since the last call, with PipeWire's words for it.
    Trouble takeTrouble(std::string& why);
    // The current stream has delivered sound at some point.
    bool streamed() const { return streamed_.load(); }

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
    // On PipeWire's thread.
    void report(Trouble trouble, const char* why);
    // With the loop locked.
    bool createStream(std::string& error);
    void destroyStream();

    std::string source_;
    pw_thread_loop* loop_ = nullptr;
    pw_context* context_ = nullptr;
    pw_core* core_ = nullptr;
    pw_stream* stream_ = nullptr;
    struct Listeners;
    std::unique_ptr<Listeners> listeners_;
    int troubleFd_ = -1;
    std::atomic<bool> streamed_{false};
    bool active_ = false;

    // Written on the loop's thread, read by take() and takeTrouble().
    std::mutex mutex_;
    std::vector<float> pending_;
    int rate_ = 0;
    Trouble trouble_ = Trouble::None;
    std::string troubleWhy_;
    // The loop's thread, or the main thread while it holds the loop's lock (or the loop stopped).
    int channels_ = 0;
    bool destroying_ = false;
};

}  // namespace korvane::companion
