// korvane-audio: the sound-analysis companion of the window's music lighting
// (docs/audio-companion.md). One poll loop: the bus, a frame timer, a retry timer for
// PipeWire, and the signals that end it.

#include <pipewire/pipewire.h>
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "companion/audio_analysis.h"
#include "companion/audio_bus_service.h"
#include "companion/companion_options.h"
#include "companion/companion_state.h"
#include "companion/frame_pacer.h"
#include "companion/pipewire_capture.h"
#include "companion/wav_player.h"
#include "companion/wav_reader.h"
#include "platform/ipc/audio_daemon_interface.h"
#include "platform/log/logger.h"

namespace korvane::companion {
namespace {

// How often a missing PipeWire, or a failed capture stream, is tried again through retryTimer_.
constexpr std::chrono::seconds kPipeWireRetry{3};
// Frames in a row without captured samples before the input counts as silent (the output
// was suspended, or the stream lost its link): ~240 ms, longer than any graph quantum.
constexpr int kSilentAfterFrames = 12;
// The analysis rate until a capture reports its own; takeCaptured switches to the stream's rate
// when it differs.
constexpr int kDefaultRate = 48000;

// Closes a timer descriptor when the Companion is destroyed. A failed timerfd_create leaves -1,
// which is not closed.
class FdGuard {
  public:
    explicit FdGuard(int fd) : fd_(fd) {}
    ~FdGuard() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FdGuard(const FdGuard&) = delete;
    FdGuard& operator=(const FdGuard&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

// Every 20 ms from now on; the kernel keeps the grid, so the rate does not drift.
void armFrames(int timer) {
    itimerspec spec{};
    spec.it_value.tv_nsec = 1;  // the first frame at once
    // kFramePeriod in nanoseconds fits tv_nsec only while it stays under one second.
    spec.it_interval.tv_nsec = static_cast<long>(kFramePeriod.count());
    ::timerfd_settime(timer, 0, &spec, nullptr);
}

// The first expiry comes after a full period, not at once, so a failure is not retried in the same
// pass.
void armEvery(int timer, std::chrono::seconds period) {
    itimerspec spec{};
    spec.it_value.tv_sec = period.count();
    spec.it_interval.tv_sec = period.count();
    ::timerfd_settime(timer, 0, &spec, nullptr);
}

// An all-zero itimerspec stops the timer.
void disarm(int timer) {
    itimerspec spec{};
    ::timerfd_settime(timer, 0, &spec, nullptr);
}

// The timer's expirations since it was last read.
std::uint64_t expirations(int timer) {
    std::uint64_t count = 0;
    // The timers are non-blocking, so reading one that has not fired yields 0 instead of waiting.
    return ::read(timer, &count, sizeof count) == sizeof count ? count : 0;
}

// Owns the bus service, the analysis and one sound source: a WavPlayer when a file was read,
// otherwise a PipeWireCapture. Commands change CompanionState, and update() turns that state into
// timers and capture activity. Each frame() pulls samples, analyses them and sends one AudioFrame
// to the attached window.
class Companion {
  public:
    Companion(const CompanionOptions& options, std::optional<WavAudio> file)
        : options_(options),
          analysis_(file ? file->sampleRate : kDefaultRate),
          frameTimer_(::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK)),
          retryTimer_(::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK)) {
        if (file) {
            player_.emplace(std::move(file->mono), file->sampleRate, !options.once);
        } else {
            capture_ = std::make_unique<PipeWireCapture>(options.source);
        }
    }

    // The exit code.
    int run(int signalFd) {
        std::string error;
        // NameTaken ends with 0, because another companion already serves the windows.
        switch (bus_.open(error)) {
            case AudioBusService::OpenResult::NameTaken:
                log::debug("korvane-audio: another companion runs already");
                return 0;
            case AudioBusService::OpenResult::NoBus:
                std::fprintf(stderr, "korvane-audio: no D-Bus session bus: %s\n", error.c_str());
                return 1;
            case AudioBusService::OpenResult::Owner:
                break;
        }
        // The callbacks can be installed after open(), because dispatching happens only inside
        // process() and no callback runs before the loop.
        bus_.onCommand = [this](int code, std::int64_t value, const std::string& sender) {
            return command(code, value, sender);
        };
        bus_.onStyleColour = [this](int r, int g, int b) {
            state_.setStyleColour(r, g, b);
            log::debugf("korvane-audio: style colour %d %d %d", r, g, b);
        };
        bus_.onNameVanished = [this](const std::string& name) {
            if (state_.nameVanished(name)) {
                log::debugf("korvane-audio: window %s left the bus; detached", name.c_str());
                bus_.unwatchName(name);
                update();
            }
        };
        // true marks the first attempt. A success then prints nothing unless a failure was already
        // reported.
        if (capture_) {
            connectCapture(true);
        }
        log::debug("korvane-audio: ready on the session bus");

        while (!quit_) {
            // The set is rebuilt on each pass because POLLOUT and the capture are not fixed. With
            // a file there is no capture, and the -1 slot is skipped by poll.
            pollfd fds[5] = {};
            fds[0] = {bus_.fd(), static_cast<short>(POLLIN | (bus_.wantsWrite() ? POLLOUT : 0)), 0};
            fds[1] = {signalFd, POLLIN, 0};
            fds[2] = {frameTimer_.get(), POLLIN, 0};
            fds[3] = {retryTimer_.get(), POLLIN, 0};
            fds[4] = {capture_ ? capture_->troubleFd() : -1, POLLIN, 0};
            // In fast mode no frame timer runs. poll only peeks (timeout 0), and a frame is made
            // on every pass, paced by sendFrame waiting for each write.
            const bool busy = fastFramesDue();
            if (::poll(fds, 5, busy ? 0 : -1) < 0 && errno != EINTR) {
                std::fprintf(stderr, "korvane-audio: poll failed: %s\n", std::strerror(errno));
                return 1;
            }
            // A signal is checked first and ends the loop without being read out.
            if (fds[1].revents & POLLIN) {
                log::debug("korvane-audio: ended by a signal");
                break;
            }
            // The bus is read only when it has something (a frame alone wakes for the timer).
            if ((fds[0].revents != 0 || bus_.dispatchPending()) && !bus_.process()) {
                log::debug("korvane-audio: the session bus ended");
                break;
            }
            // A Quit command handled inside process() sets quit_. Leaving here makes no further
            // frame.
            if (quit_) {
                break;
            }
            if (fds[4].revents & POLLIN) {
                captureTrouble();
            }
            // The count is read only to clear the timer's readiness.
            if (fds[3].revents & POLLIN) {
                expirations(retryTimer_.get());
                retryCapture();
            }
            if (fds[2].revents & POLLIN) {
                // A late wake with several expirations can catch up by as many frames as
                // framesToMake allows. The loop stops early when a frame ends the file and
                // update() clears sendingFrames_.
                for (std::uint64_t n = framesToMake(expirations(frameTimer_.get()));
                     n > 0 && sendingFrames_; --n) {
                    frame();
                }
            }
            if (busy && sendingFrames_) {
                frame();
            }
        }
        // Queued replies and frames are written before the connection closes in the destructor.
        bus_.flush();
        return 0;
    }

  private:
    bool command(int code, std::int64_t value, const std::string& sender) {
        // Kept so that a change of window can be noticed after the command is applied.
        const std::string before = state_.window();
        const CommandResult result = state_.apply(code, value, sender);
        log::debugf("korvane-audio: command %d (%lld) from %s", code, static_cast<long long>(value),
                    sender.c_str());
        switch (result) {
            case CommandResult::Unknown:
                return false;
            case CommandResult::Quit:
                quit_ = true;
                return true;
            // Reset returns before update(): it clears the analysis and the silence count but does
            // not change whether frames flow.
            case CommandResult::Reset:
                analysis_.reset();
                silentFrames_ = 0;
                return true;
            case CommandResult::Done:
                break;
        }
        // On a change of window, the old name's rule is dropped and the new name is watched. A
        // window that has already gone is detached at once through nameVanished, because its
        // vanished signal would never come.
        if (state_.window() != before) {
            if (!before.empty()) {
                bus_.unwatchName(before);
            }
            if (!state_.window().empty() && !bus_.watchName(state_.window())) {
                state_.nameVanished(state_.window());
            }
        }
        update();
        return true;
    }

    bool fastFramesDue() const { return options_.fast && sendingFrames_; }

    // Starts or stops the frames (and the capture) to match the state.
    void update() {
        // A finished file stops the frames even while a window is attached.
        const bool want = state_.sending() && !(player_ && player_->finished());
        // When nothing changes, it returns early, so the frame timer is not re-armed and its grid
        // not restarted.
        if (want == sendingFrames_) {
            return;
        }
        sendingFrames_ = want;
        if (capture_) {
            capture_->setActive(want);
            // The silence count restarts, so the first frames after a change are not taken as
            // silence.
            silentFrames_ = 0;
        }
        if (want) {
            log::debugf("korvane-audio: sending frames to %s", state_.window().c_str());
            // In fast mode the loop makes the frames itself and no timer is armed.
            if (!options_.fast) {
                armFrames(frameTimer_.get());
            }
        } else {
            log::debug("korvane-audio: not sending frames");
            disarm(frameTimer_.get());
        }
    }

    void frame() {
        if (player_) {
            // next() fills samples_ with the next piece of the file. False means the file has
            // ended, so no frame is made and update() stops the frames.
            if (!player_->next(samples_)) {
                log::debug("korvane-audio: the file has ended");
                update();
                return;
            }
            analysis_.push(samples_);
        } else {
            takeCaptured();
        }
        const AudioFrame made = analysis_.makeFrame(state_.colour());
        // The result is not needed: a dropped frame is simply not sent, and the next one carries
        // newer sound.
        bus_.sendFrame(state_.window(), made, options_.fast);
        if (player_ && player_->finished()) {
            update();
        }
    }

    void takeCaptured() {
        const int rate = capture_->take(samples_);
        // A rate of 0 or below leaves the current rate. A new rate makes setSampleRate reset the
        // analysis.
        if (rate > 0 && rate != analysis_.sampleRate()) {
            analysis_.setSampleRate(rate);
        }
        if (!samples_.empty()) {
            silentFrames_ = 0;
            analysis_.push(samples_);
        } else if (++silentFrames_ >= kSilentAfterFrames) {
            analysis_.pushSilence(samplesInFrame(0, analysis_.sampleRate()));
        }
    }

    void connectCapture(bool first) {
        std::string error;
        if (capture_->connect(error)) {
            disarm(retryTimer_.get());
            if (!first || pipeWireMissing_) {
                std::fprintf(stderr, "korvane-audio: connected to PipeWire\n");
            }
            pipeWireMissing_ = false;
            streamFailed_ = false;
            // Frames may have started while PipeWire was absent, so the capture's activity is set
            // to match sendingFrames_.
            capture_->setActive(sendingFrames_);
            return;
        }
        // The message is printed and the retry timer armed only on the first failure in a row.
        // Later failures stay quiet while the timer keeps firing.
        if (!pipeWireMissing_) {
            std::fprintf(stderr,
                         "korvane-audio: %s; no sound can be captured until it runs (trying "
                         "again every %lld s)\n",
                         error.c_str(), static_cast<long long>(kPipeWireRetry.count()));
            pipeWireMissing_ = true;
            armEvery(retryTimer_.get(), kPipeWireRetry);
        }
    }

    void captureTrouble() {
        std::string why;
        switch (capture_->takeTrouble(why)) {
            case PipeWireCapture::Trouble::Lost:
                std::fprintf(stderr,
                             "korvane-audio: lost PipeWire (%s); trying again every %lld s\n",
                             why.c_str(), static_cast<long long>(kPipeWireRetry.count()));
                // The connection is dropped, so the next retry takes the !connected() branch and
                // reconnects from scratch.
                capture_->disconnect();
                pipeWireMissing_ = true;
                armEvery(retryTimer_.get(), kPipeWireRetry);
                break;
            case PipeWireCapture::Trouble::StreamFailed:
                // Said once for a failure that repeats (a session manager with no output to
                // link), again after a stream that worked.
                if (capture_->streamed() || why != lastStreamFailure_) {
                    std::fprintf(stderr,
                                 "korvane-audio: PipeWire failed the capture stream (%s); trying "
                                 "again every %lld s\n",
                                 why.c_str(), static_cast<long long>(kPipeWireRetry.count()));
                    lastStreamFailure_ = why;
                }
                // The connection stays up, and the retry rebuilds only the stream.
                streamFailed_ = true;
                armEvery(retryTimer_.get(), kPipeWireRetry);
                break;
            case PipeWireCapture::Trouble::None:
                break;
        }
    }

    void retryCapture() {
        if (!capture_->connected()) {
            connectCapture(false);
            return;
        }
        std::string error;
        // The stream is rebuilt only after a stream failure. While connected with no failed
        // stream, this does nothing.
        if (streamFailed_ && capture_->recreateStream(error)) {
            log::debug("korvane-audio: a new capture stream");
            streamFailed_ = false;
            disarm(retryTimer_.get());
        } else if (!error.empty()) {
            log::debugf("korvane-audio: %s", error.c_str());
        }
    }

    CompanionOptions options_;
    AudioBusService bus_;
    CompanionState state_;
    AudioAnalysis analysis_;
    std::optional<WavPlayer> player_;
    std::unique_ptr<PipeWireCapture> capture_;
    FdGuard frameTimer_;
    FdGuard retryTimer_;
    std::vector<float> samples_;
    bool sendingFrames_ = false;
    bool quit_ = false;
    bool pipeWireMissing_ = false;
    bool streamFailed_ = false;
    std::string lastStreamFailure_;
    int silentFrames_ = 0;
};

// Skips argv[0], so only the real arguments are parsed.
std::vector<std::string> argumentsOf(int argc, char** argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    return arguments;
}

}  // namespace
}  // namespace korvane::companion

// Exits with 2 for bad options and 1 for an unreadable file, a missing bus or a failed poll. Every
// other ending, including another companion already running, gives 0.
int main(int argc, char** argv) {
    using namespace korvane::companion;
    const ParsedOptions parsed = parseCompanionOptions(argumentsOf(argc, argv));
    if (!parsed.options) {
        std::fprintf(stderr, "korvane-audio: %s\n%s", parsed.error.c_str(), kCompanionUsage);
        return 2;
    }
    const CompanionOptions& options = *parsed.options;
    if (options.help) {
        std::fputs(kCompanionUsage, stdout);
        return 0;
    }
    if (options.verbose) {
        korvane::log::setEnabled(true);
    }

    std::optional<WavAudio> file;
    if (!options.inputFile.empty()) {
        WavReadResult read = readWav(options.inputFile);
        if (!read.audio) {
            std::fprintf(stderr, "korvane-audio: %s\n", read.error.c_str());
            return 1;
        }
        if (read.audio->truncated) {
            std::fprintf(stderr, "korvane-audio: %s is cut short; playing what it holds\n",
                         options.inputFile.c_str());
        }
        file = std::move(read.audio);
    }

    // The signals that end it arrive through the loop, not in a handler.
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGTERM);
    sigaddset(&ending, SIGINT);
    sigaddset(&ending, SIGHUP);
    // The signals are blocked before pw_init and the Companion exist, so threads started later
    // inherit the mask and the signals reach only the signalfd.
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);
    // A write to a closed socket then returns an error instead of ending the process.
    signal(SIGPIPE, SIG_IGN);
    const int signalFd = ::signalfd(-1, &ending, SFD_CLOEXEC | SFD_NONBLOCK);

    // PipeWire is initialised only when capturing. pw_deinit below uses the matching test on
    // inputFile.
    if (!file) {
        pw_init(nullptr, nullptr);
    }
    int code = 0;
    {
        Companion companion(options, std::move(file));
        code = companion.run(signalFd);
    }
    if (options.inputFile.empty()) {
        pw_deinit();
    }
    ::close(signalFd);
    return code;
}
