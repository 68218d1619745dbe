// korvane-audio's cost: the real program, alone on a private session bus (dbus-run-session),
// analysing a looping WAV file in real time and sending its 50 frames a second to a stand-in
// window for 10 s; then 3 s attached but stopped. Prints the frames received and the
// program's CPU share of one core in each phase and, for scale, the share of a process that
// only wakes 50 times a second, and of one that also writes 2 KB to another process each time
// (what any program sending 50 messages a second pays on this machine); no assertions.
// usage: korvane_audio_bench [SECONDS]

#include <poll.h>
#include <sys/socket.h>
#include <sys/timerfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "companion/wav_reader.h"
#include "platform/ipc/audio_daemon_interface.h"
#include "tests/companion/audio_window_standin.h"
#include "tests/companion/companion_process.h"

namespace {

using namespace korvane::companion;
using namespace korvane::companion::test;
namespace code = korvane::ipc::audio_code;
using Clock = std::chrono::steady_clock;

// CPU time of all of `pid`'s threads in seconds, as the scheduler measured it (nanoseconds;
// the tick-sampled times of /proc/<pid>/stat can be far off for a program that wakes on a
// 20 ms grid, in step with the kernel's tick).
double cpuSeconds(pid_t pid) {
    double total = 0;
    std::error_code error;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream in(task.path() / "schedstat");
        unsigned long long runNs = 0;
        if (in >> runNs) {
            total += static_cast<double>(runNs) / 1e9;
        }
    }
    return total;
}

// User + system CPU time of `pid` in seconds, from the kernel's tick sampling.
double tickCpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    if (close == std::string::npos) {
        return 0;
    }
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long utime = 0;
    unsigned long long stime = 0;
    // After the name: state is field 3; utime and stime are fields 14 and 15.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14)
            utime = std::stoull(field);
        if (i == 15)
            stime = std::stoull(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// Something like music: a chord whose notes swell in turn, a kick drum and hi-hat noise.
std::vector<float> musicLike(int rate, double seconds) {
    const auto n = static_cast<std::size_t>(rate * seconds);
    std::vector<float> stereo(2 * n);
    std::uint32_t seed = 1;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        double s = 0;
        const double notes[] = {220.0, 277.18, 329.63, 440.0};
        for (int k = 0; k < 4; ++k) {
            s += 0.08 * (1 + std::sin(2 * std::numbers::pi * (0.5 + 0.3 * k) * t)) *
                 std::sin(2 * std::numbers::pi * notes[k] * t);
        }
        const double beat = std::fmod(t, 0.5);
        s += 0.4 * std::exp(-beat * 20) * std::sin(2 * std::numbers::pi * 55 * beat);
        seed = seed * 1664525u + 1013904223u;
        const double noise = static_cast<double>(static_cast<std::int32_t>(seed)) / 2147483648.0;
        s += 0.1 * std::exp(-std::fmod(t + 0.25, 0.5) * 40) * noise;
        stereo[2 * i] = stereo[2 * i + 1] = static_cast<float>(s);
    }
    return stereo;
}

// CPU seconds of a child that wakes every 20 ms for `seconds` and does nothing else, or, with
// `send`, writes 2 KB to another process each time (which wakes it, as a frame wakes the bus).
double floorCost(double seconds, bool send) {
    int pair[2] = {-1, -1};
    if (send && ::socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) {
        return 0;
    }
    const pid_t reader = send ? ::fork() : -1;
    if (reader == 0) {
        ::close(pair[0]);
        char buffer[8192];
        while (::read(pair[1], buffer, sizeof buffer) > 0) {
        }
        ::_exit(0);
    }
    const pid_t child = ::fork();
    if (child == 0) {
        const int timer = ::timerfd_create(CLOCK_MONOTONIC, 0);
        itimerspec spec{};
        spec.it_value.tv_nsec = 1;
        spec.it_interval.tv_nsec = 20'000'000;
        ::timerfd_settime(timer, 0, &spec, nullptr);
        const std::vector<char> frame(2048, 0);
        for (int i = 0; i < static_cast<int>(seconds * 50); ++i) {
            pollfd p{timer, POLLIN, 0};
            ::poll(&p, 1, -1);
            std::uint64_t n = 0;
            [[maybe_unused]] const ssize_t r = ::read(timer, &n, sizeof n);
            if (send) {
                [[maybe_unused]] const ssize_t w = ::write(pair[0], frame.data(), frame.size());
            }
        }
        ::pause();  // measured, then ended by the parent
        ::_exit(0);
    }
    // The child's run time once it has made its wake-ups.
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds + 0.2));
    const double cpu = cpuSeconds(child);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    if (send) {
        ::close(pair[0]);
        ::close(pair[1]);
        ::waitpid(reader, nullptr, 0);
    }
    return cpu;
}

struct Phase {
    double cpu;
    double ticks;
    double wall;
};

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv("KORVANE_AUDIO_BENCH_BUS") == nullptr) {
        // A bus of its own, so nothing else on it costs or counts.
        ::setenv("KORVANE_AUDIO_BENCH_BUS", "own", 1);
        std::vector<char*> args{const_cast<char*>("dbus-run-session"), const_cast<char*>("--")};
        for (int i = 0; i < argc; ++i)
            args.push_back(argv[i]);
        args.push_back(nullptr);
        ::execvp("dbus-run-session", args.data());
        std::perror("korvane_audio_bench: dbus-run-session");
        return 1;
    }
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    const auto dir = std::filesystem::temp_directory_path() /
                     ("korvane-audio-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto wav = dir / "music.wav";
    {
        const auto bytes = encodeWav(musicLike(44100, 4.0), 2, 44100, false);
        std::ofstream(wav, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }

    CompanionProcess companion({"--input", wav.string()}, dir / "companion.err");
    AudioWindowStandIn window;
    if (!companion.started() || !window.ok() ||
        !window.waitForCompanion(std::chrono::seconds(10))) {
        std::fprintf(stderr, "korvane_audio_bench: korvane-audio did not start (%s)\n",
                     CompanionProcess::binary().c_str());
        return 1;
    }
    window.command(code::kAttach, 0);
    window.command(code::kReset, 0);

    auto measure = [&](double length) {
        const double cpu0 = cpuSeconds(companion.pid());
        const double ticks0 = tickCpuSeconds(companion.pid());
        const auto t0 = Clock::now();
        window.pumpUntil([] { return false; },
                         std::chrono::milliseconds(static_cast<long>(length * 1000)));
        const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
        return Phase{cpuSeconds(companion.pid()) - cpu0, tickCpuSeconds(companion.pid()) - ticks0,
                     wall};
    };

    window.command(code::kStart, 0);
    const std::size_t before = window.count(WindowEvent::Spectrum);
    const Phase sending = measure(seconds);
    const std::size_t frames = window.count(WindowEvent::Spectrum) - before;
    window.command(code::kStop, 0);
    const Phase idle = measure(3.0);
    window.command(code::kQuit, 0);
    companion.waitForExit(std::chrono::seconds(10));

    std::printf("korvane-audio, WAV input (44.1 kHz stereo, looping), one window attached\n");
    std::printf(
        "  sending: %zu frames in %.2f s (%.1f per second), CPU %.4f s = %.2f %% of one "
        "core (%.1f us per frame)\n",
        frames, sending.wall, static_cast<double>(frames) / sending.wall, sending.cpu,
        100.0 * sending.cpu / sending.wall, 1e6 * sending.cpu / static_cast<double>(frames));
    std::printf("  stopped: CPU %.4f s in %.2f s = %.3f %% of one core\n", idle.cpu, idle.wall,
                100.0 * idle.cpu / idle.wall);
    const double wakeOnly = floorCost(seconds, false);
    const double wakeAndSend = floorCost(seconds, true);
    std::printf(
        "  for scale, on this machine a process that only wakes 50 times a second takes "
        "%.2f %% of one core (%.0f us per wake-up), and %.2f %% when it also writes 2 KB "
        "to another process each time\n",
        100.0 * wakeOnly / seconds, 1e6 * wakeOnly / (seconds * 50), 100.0 * wakeAndSend / seconds);
    std::printf(
        "  (from /proc/<pid>/task/*/schedstat; the tick-sampled /proc/<pid>/stat says "
        "%.2f %% and %.2f %%, at 1/%ld s resolution)\n",
        100.0 * sending.ticks / sending.wall, 100.0 * idle.ticks / idle.wall,
        ::sysconf(_SC_CLK_TCK));
    std::filesystem::remove_all(dir);
    return 0;
}
