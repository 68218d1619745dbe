// WAV files for korvane-audio's file input: RIFF/WAVE with 16-, 24- or 32-bit integer PCM or
// 32-bit float samples (plain or WAVE_FORMAT_EXTENSIBLE), 1 to 8 channels, any rate. The
// channels are mixed down to mono as they are read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace korvane::companion {

struct WavAudio {
    int sampleRate = 0;
    int channels = 0;         // in the file; `mono` holds their mean
    std::vector<float> mono;  // -1..1
    bool truncated = false;   // the data chunk claimed more bytes than the file holds
};

// Either the audio or a one-line reason that names what is wrong with the file.
struct WavReadResult {
    std::optional<WavAudio> audio;
    std::string error;
};

// Larger files are refused: the whole file is read into memory.
inline constexpr std::uintmax_t kMaxWavFileBytes = 512u * 1024u * 1024u;
inline constexpr int kMaxWavChannels = 8;

WavReadResult parseWav(std::span<const std::uint8_t> bytes);
WavReadResult readWav(const std::filesystem::path& path);

// A WAV file image (16-bit PCM or 32-bit float, interleaved samples -1..1), for tests and
// demos.
std::vector<std::uint8_t> encodeWav(std::span<const float> interleaved, int channels,
                                    int sampleRate, bool asFloat);

}  // namespace korvane::companion
