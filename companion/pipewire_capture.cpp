/*
 * Captures sound through a PipeWire stream driven by its own thread loop and hands mono samples to
 * the main thread. connect() builds the loop, context, core connection and stream in that order,
 * and disconnect() tears them down in reverse. The Callbacks run on the loop's thread: process()
 * averages each buffer's channels into pending_, and paramChanged() records the negotiated rate
 * and channel count. The main thread drains samples with take(), and learns of a lost connection
 * or failed stream through troubleFd() and takeTrouble().
 */
#include "companion/pipewire_capture.h"

#include <pipewire/pipewire.h>
#include <spa/param/audio/format-utils.h>
#include <spa/pod/builder.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/log/logger.h"

namespace korvane::companion {

// Hooks and event tables that PipeWire keeps pointers to, held in one heap block so they stay at
// one address while the core and stream live.
struct PipeWireCapture::Listeners {
    spa_hook core{};
    spa_hook stream{};
    pw_core_events coreEvents{};
    pw_stream_events streamEvents{};
};

struct PipeWireCapture::Callbacks {
    static void coreError(void* data, std::uint32_t id, int, int res, const char* message) {
        auto* self = static_cast<PipeWireCapture*>(data);
        log::debugf("korvane-audio: PipeWire error on object %u: %s (%s)", id,
                    message != nullptr ? message : "", std::strerror(-res));
        // The connection itself ended; other errors on the core are about single requests
        // (such as one for a node that was removed) and leave it usable.
        if (id == PW_ID_CORE && res == -EPIPE) {
            self->report(Trouble::Lost, message);
        }
    }

    static void paramChanged(void* data, std::uint32_t id, const spa_pod* param) {
        auto* self = static_cast<PipeWireCapture*>(data);
        if (param == nullptr || id != SPA_PARAM_Format) {
            return;
        }
        std::uint32_t mediaType = 0;
        std::uint32_t mediaSubtype = 0;
        if (spa_format_parse(param, &mediaType, &mediaSubtype) < 0 ||
            mediaType != SPA_MEDIA_TYPE_audio || mediaSubtype != SPA_MEDIA_SUBTYPE_raw) {
            return;
        }
        spa_audio_info_raw info{};
        if (spa_format_audio_raw_parse(param, &info) < 0 || info.channels == 0 || info.rate == 0) {
            return;
        }
        // channels_ is written without mutex_ because only the loop's thread, or code holding the
        // loop's lock, uses it.
        self->channels_ = static_cast<int>(info.channels);
        log::debugf("korvane-audio: capturing %u channels at %u Hz", info.channels, info.rate);
        std::lock_guard lock(self->mutex_);
        // Samples kept at the old rate would be read as if at the new one, so a changed rate drops
        // them.
        if (self->rate_ != static_cast<int>(info.rate)) {
            self->pending_.clear();
        }
        self->rate_ = static_cast<int>(info.rate);
    }

    static void process(void* data) {
        auto* self = static_cast<PipeWireCapture*>(data);
        pw_buffer* buffer = pw_stream_dequeue_buffer(self->stream_);
        if (buffer == nullptr) {
            return;
        }
        const spa_data& d = buffer->buffer->datas[0];
        const auto channels = static_cast<std::size_t>(self->channels_);
        // Until paramChanged has set channels_, or after destroyStream reset it, the buffer goes
        // back unread.
        if (d.data != nullptr && d.chunk != nullptr && channels > 0) {
            // Offset and size are clamped to maxsize, keeping the read within the mapped data.
            // frames counts only whole interleaved frames, so a partial trailing frame is left
            // out.
            const std::uint32_t offset = std::min(d.chunk->offset, d.maxsize);
            const std::uint32_t size = std::min(d.chunk->size, d.maxsize - offset);
            const auto* samples =
                reinterpret_cast<const float*>(static_cast<const std::uint8_t*>(d.data) + offset);
            const std::size_t frames = size / (sizeof(float) * channels);
            std::lock_guard lock(self->mutex_);
            auto& pending = self->pending_;
            // Example: with 47000 kept and 2048 arriving, the total is 1048 over, so the 1048
            // oldest go; the drop is capped at what is already kept.
            if (pending.size() + frames > kMaxPending) {
                // Nobody took them: the oldest go.
                const std::size_t drop =
                    std::min(pending.size(), pending.size() + frames - kMaxPending);
                pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(drop));
            }
            for (std::size_t i = 0; i < frames; ++i) {
                float sum = 0;
                for (std::size_t c = 0; c < channels; ++c) {
                    sum += samples[i * channels + c];
                }
                // Mono is the plain average of the channels, so a full-scale sample on one of two
                // channels becomes 0.5.
                pending.push_back(sum / static_cast<float>(channels));
            }
        }
        // The buffer goes back to the stream whether or not it was read.
        pw_stream_queue_buffer(self->stream_, buffer);
    }

    static void stateChanged(void* data, pw_stream_state, pw_stream_state state,
                             const char* error) {
        auto* self = static_cast<PipeWireCapture*>(data);
        log::debugf("korvane-audio: capture stream %s%s%s", pw_stream_state_as_string(state),
                    error != nullptr ? ": " : "", error != nullptr ? error : "");
        // Once the stream has streamed, streamed_ stays true until createStream resets it for the
        // next stream.
        if (state == PW_STREAM_STATE_STREAMING) {
            self->streamed_ = true;
        } else if (state == PW_STREAM_STATE_ERROR) {
            self->report(Trouble::StreamFailed, error);
        } else if (state == PW_STREAM_STATE_UNCONNECTED && !self->destroying_) {
            // Its node was destroyed from outside (pw-cli destroy, a session manager).
            self->report(Trouble::StreamFailed,
                         error != nullptr ? error : "the stream's node was removed");
        }
    }
};

PipeWireCapture::PipeWireCapture(std::string source) : source_(std::move(source)) {}

PipeWireCapture::~PipeWireCapture() {
    disconnect();
}

// Records the trouble for the main thread and wakes it by adding 1 to the eventfd counter; a
// failed write is ignored.
void PipeWireCapture::report(Trouble trouble, const char* why) {
    {
        std::lock_guard lock(mutex_);
        // A lost connection outweighs a failed stream.
        if (trouble_ == Trouble::Lost) {
            return;
        }
        trouble_ = trouble;
        // A null or empty reason becomes a fixed text, so a reported trouble always carries a
        // reason.
        troubleWhy_ = why != nullptr && why[0] != '\0' ? why : "no reason given";
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(troubleFd_, &one, sizeof one);
}

// Reads and so empties the eventfd counter, then takes the recorded trouble and resets it to None.
// The non-blocking read simply fails when nothing was written.
PipeWireCapture::Trouble PipeWireCapture::takeTrouble(std::string& why) {
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t read = ::read(troubleFd_, &count, sizeof count);
    std::lock_guard lock(mutex_);
    const Trouble trouble = trouble_;
    why = troubleWhy_;
    trouble_ = Trouble::None;
    return trouble;
}

bool PipeWireCapture::connect(std::string& error) {
    // Starting from disconnect() makes a second connect() replace everything the first one built.
    disconnect();
    troubleFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    loop_ = pw_thread_loop_new("korvane-audio", nullptr);
    if (loop_ == nullptr || troubleFd_ < 0) {
        error = std::string("cannot start the PipeWire loop: ") + std::strerror(errno);
        disconnect();
        return false;
    }
    context_ = pw_context_new(pw_thread_loop_get_loop(loop_), nullptr, 0);
    // The loop's thread runs from here on, so PipeWire objects are touched only with the loop
    // locked.
    if (context_ == nullptr || pw_thread_loop_start(loop_) < 0) {
        error = std::string("cannot set up PipeWire: ") + std::strerror(errno);
        disconnect();
        return false;
    }
    listeners_ = std::make_unique<Listeners>();

    pw_thread_loop_lock(loop_);
    core_ = pw_context_connect(context_, nullptr, 0);
    if (core_ == nullptr) {
        // errno is saved before the unlock and getenv calls can change it.
        const int why = errno;
        pw_thread_loop_unlock(loop_);
        if (why == EHOSTDOWN || why == ENOENT || why == ECONNREFUSED) {
            // What libpipewire reports when no daemon listens on its socket.
            const char* dir = std::getenv("PIPEWIRE_RUNTIME_DIR");
            if (dir == nullptr)
                dir = std::getenv("XDG_RUNTIME_DIR");
            error = std::string("PipeWire is not running (no daemon answers in ") +
                    (dir != nullptr ? dir : "the runtime folder") + ")";
        } else {
            error = std::string("PipeWire is not running (") + std::strerror(why) + ")";
        }
        disconnect();
        return false;
    }
    // coreError receives this object as its data and reports the connection's end.
    listeners_->coreEvents.version = PW_VERSION_CORE_EVENTS;
    listeners_->coreEvents.error = &Callbacks::coreError;
    pw_core_add_listener(core_, &listeners_->core, &listeners_->coreEvents, this);
    const bool created = createStream(error);
    pw_thread_loop_unlock(loop_);
    // disconnect() is called only after unlocking, since it stops the loop's thread.
    if (!created) {
        disconnect();
    }
    return created;
}

bool PipeWireCapture::createStream(std::string& error) {
    // NODE_LATENCY asks for 1024 frames at 48 kHz, about 21 ms per buffer, close to the 20 ms
    // frame period.
    pw_properties* props = pw_properties_new(
        PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Capture", PW_KEY_APP_NAME,
        "korvane-audio", PW_KEY_NODE_NAME, "korvane-audio", PW_KEY_NODE_DESCRIPTION,
        "Korvane music lighting", PW_KEY_NODE_LATENCY, "1024/48000", nullptr);
    if (source_.empty()) {
        // The session manager links the default sink's monitor, and follows the default.
        pw_properties_set(props, PW_KEY_STREAM_CAPTURE_SINK, "true");
        // Follows the sound; never keeps an idle output (and its device) awake.
        pw_properties_set(props, PW_KEY_NODE_PASSIVE, "true");
    } else {
        // Not passive: a named source (a microphone) runs only while somebody records it.
        pw_properties_set(props, PW_KEY_TARGET_OBJECT, source_.c_str());
    }
    stream_ = pw_stream_new(core_, "korvane-audio", props);
    if (stream_ == nullptr) {
        error = std::string("cannot create the capture stream: ") + std::strerror(errno);
        return false;
    }
    streamed_ = false;
    // The hook is cleared because listeners_ is reused when recreateStream builds a new stream on
    // the same connection.
    listeners_->stream = {};
    listeners_->streamEvents.version = PW_VERSION_STREAM_EVENTS;
    listeners_->streamEvents.param_changed = &Callbacks::paramChanged;
    listeners_->streamEvents.process = &Callbacks::process;
    listeners_->streamEvents.state_changed = &Callbacks::stateChanged;
    pw_stream_add_listener(stream_, &listeners_->stream, &listeners_->streamEvents, this);

    std::uint8_t buffer[1024];
    spa_pod_builder builder{};
    spa_pod_builder_init(&builder, buffer, sizeof buffer);
    spa_audio_info_raw info{};
    // Only the sample format is fixed; leaving rate and channels at 0 lets the graph choose them,
    // and paramChanged then reports the choice.
    info.format = SPA_AUDIO_FORMAT_F32;  // rate and channels: whatever the graph has
    const spa_pod* params[1] = {spa_format_audio_raw_build(&builder, SPA_PARAM_EnumFormat, &info)};
    auto flags = PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS;
    // active_ outlives each stream, so a new stream starts as setActive last asked; a connect()
    // before any setActive(true) gives an inactive stream.
    if (!active_) {
        flags = flags | PW_STREAM_FLAG_INACTIVE;
    }
    const int result = pw_stream_connect(stream_, PW_DIRECTION_INPUT, PW_ID_ANY,
                                         static_cast<pw_stream_flags>(flags), params, 1);
    if (result < 0) {
        error = std::string("cannot connect the capture stream: ") + std::strerror(-result);
        destroyStream();
        return false;
    }
    return true;
}

void PipeWireCapture::destroyStream() {
    if (stream_ != nullptr) {
        // destroying_ marks this teardown, so stateChanged does not report the resulting
        // unconnected state as a removed node.
        destroying_ = true;
        pw_stream_destroy(stream_);
        destroying_ = false;
        stream_ = nullptr;
    }
    // Resetting channels_ makes process ignore buffers until the next stream's format arrives.
    channels_ = 0;
}

bool PipeWireCapture::recreateStream(std::string& error) {
    if (loop_ == nullptr) {
        error = "not connected to PipeWire";
        return false;
    }
    pw_thread_loop_lock(loop_);
    destroyStream();
    const bool created = createStream(error);
    pw_thread_loop_unlock(loop_);
    // Samples from the old stream are dropped. rate_ is kept, and paramChanged clears pending_
    // again if the new format's rate differs.
    std::lock_guard lock(mutex_);
    pending_.clear();
    return created;
}

void PipeWireCapture::disconnect() {
    if (loop_ != nullptr) {
        // With the loop's thread stopped no callback runs while things are torn down.
        pw_thread_loop_stop(loop_);
    }
    destroyStream();
    if (core_ != nullptr) {
        pw_core_disconnect(core_);
        core_ = nullptr;
    }
    if (context_ != nullptr) {
        pw_context_destroy(context_);
        context_ = nullptr;
    }
    if (loop_ != nullptr) {
        pw_thread_loop_destroy(loop_);
        loop_ = nullptr;
    }
    // The listeners are freed only after the core and stream that held their hooks are gone.
    listeners_.reset();
    if (troubleFd_ >= 0) {
        ::close(troubleFd_);
        troubleFd_ = -1;
    }
    streamed_ = false;
    // Resetting trouble_ means trouble reported before a disconnect is not seen after the next
    // connect.
    std::lock_guard lock(mutex_);
    pending_.clear();
    rate_ = 0;
    trouble_ = Trouble::None;
}

void PipeWireCapture::setActive(bool active) {
    // The flag is stored even with no stream, so the next createStream honours it.
    active_ = active;
    if (stream_ == nullptr) {
        return;
    }
    pw_thread_loop_lock(loop_);
    pw_stream_set_active(stream_, active);
    pw_thread_loop_unlock(loop_);
    // Samples from before deactivation are dropped, so a later take does not hand out stale sound.
    if (!active) {
        std::lock_guard lock(mutex_);
        pending_.clear();
    }
}

int PipeWireCapture::take(std::vector<float>& out) {
    // Clearing out first means the swap leaves pending_ empty. The rate is read under the same
    // lock as the samples, so the two belong together.
    out.clear();
    std::lock_guard lock(mutex_);
    out.swap(pending_);
    return rate_;
}

}  // namespace korvane::companion
