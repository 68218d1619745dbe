/*
 * Parses RIFF/WAVE images into mono float samples and writes simple WAV images back. parseWav
 * walks the chunks, checks the format chunk with checkFormat, then decodes the first data chunk
 * with sampleAt, averaging the channels of each frame. readWav loads a whole file within the size
 * limit and prefixes parse errors with its path. encodeWav writes a fixed 44-byte header followed
 * by clamped samples.
 */
#include "companion/wav_reader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <system_error>

namespace korvane::companion {
namespace {

// These are the format tags of the fmt chunk; the extensible tag defers the real one to the
// sub-format GUID.
constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
// The sub-format GUID of WAVE_FORMAT_EXTENSIBLE after its first two bytes (the format tag).
constexpr std::array<std::uint8_t, 14> kGuidTail = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                    0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// Little-endian reads; the caller must have checked that the bytes are in range.
std::uint16_t u16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
std::uint32_t u32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

WavReadResult fail(std::string why) {
    return {std::nullopt, std::move(why)};
}

// This is the parsed fmt chunk. After checkFormat succeeds, blockAlign equals channels * bits / 8,
// which parseWav relies on as the frame stride.
struct Format {
    std::uint16_t tag = 0;  // kFormatPcm or kFormatFloat once resolved
    int channels = 0;
    std::uint32_t rate = 0;
    int bits = 0;
    int blockAlign = 0;
};

// Empty when the format can be read; else why not.
std::string checkFormat(const std::uint8_t* p, std::uint32_t size, Format& format) {
    // 16 bytes covers the tag through bits per sample; fields beyond that are read only for the
    // extensible tag.
    if (size < 16) {
        return "the format chunk is " + std::to_string(size) + " bytes long (at least 16 needed)";
    }
    format.tag = u16(p);
    format.channels = u16(p + 2);
    format.rate = u32(p + 4);
    format.blockAlign = u16(p + 12);
    format.bits = u16(p + 14);
    if (format.tag == kFormatExtensible) {
        // An extensible chunk needs 40 bytes, and its extension size at offset 16 must be at least
        // 22, so the GUID at offsets 24 to 39 is present.
        if (size < 40 || u16(p + 16) < 22) {
            return "the extensible format chunk is too short";
        }
        // In the extensible layout, offset 24 follows the extension size, valid bits and channel
        // mask.
        const std::uint8_t* guid = p + 24;
        if (std::memcmp(guid + 2, kGuidTail.data(), kGuidTail.size()) != 0) {
            return "the extensible format's sub-format is not PCM or float";
        }
        // The GUID's first two bytes carry the actual tag, which the checks below then test as
        // usual.
        format.tag = u16(guid);
    }
    if (format.tag != kFormatPcm && format.tag != kFormatFloat) {
        return "format tag " + std::to_string(format.tag) +
               " is not supported (16/24/32-bit PCM or 32-bit float only)";
    }
    if (format.tag == kFormatPcm && format.bits != 16 && format.bits != 24 && format.bits != 32) {
        return std::to_string(format.bits) +
               "-bit PCM is not supported (16/24/32-bit PCM or 32-bit float only)";
    }
    if (format.tag == kFormatFloat && format.bits != 32) {
        return std::to_string(format.bits) +
               "-bit float is not supported (16/24/32-bit PCM or 32-bit float only)";
    }
    if (format.channels < 1 || format.channels > kMaxWavChannels) {
        return "the file has " + std::to_string(format.channels) + " channels (1 to " +
               std::to_string(kMaxWavChannels) + " supported)";
    }
    if (format.rate < 1000 || format.rate > 768000) {
        return "the sample rate " + std::to_string(format.rate) +
               " Hz is out of range (1000 to 768000)";
    }
    // For example, 2 channels of 24-bit give 6; any other value is refused, so parseWav can step
    // by whole frames.
    if (format.blockAlign != format.channels * format.bits / 8) {
        return "the block size " + std::to_string(format.blockAlign) +
               " does not match channels and sample size";
    }
    return {};
}

// Decodes one sample at p to a float in -1..1. Integer PCM is divided by 2^(bits-1), so the most
// negative code gives exactly -1.
float sampleAt(const std::uint8_t* p, const Format& format) {
    if (format.tag == kFormatFloat) {
        float value = 0;
        const std::uint32_t raw = u32(p);
        std::memcpy(&value, &raw, sizeof value);
        // NaN and infinity would poison every later analysis window.
        return std::isfinite(value) ? std::clamp(value, -1.0f, 1.0f) : 0.0f;
    }
    switch (format.bits) {
        case 16:
            return static_cast<float>(static_cast<std::int16_t>(u16(p))) / 32768.0f;
        case 24: {
            // The three bytes go into the top of a 32-bit word so that the arithmetic shift
            // sign-extends. For example, bytes 00 00 80 give 0x80000000, which shifts to -8388608
            // and maps to -1.0.
            const std::uint32_t raw = static_cast<std::uint32_t>(p[0]) << 8 |
                                      static_cast<std::uint32_t>(p[1]) << 16 |
                                      static_cast<std::uint32_t>(p[2]) << 24;
            return static_cast<float>(static_cast<std::int32_t>(raw) >> 8) / 8388608.0f;
        }
        default:
            // The division is done in double so that all 32 bits count before rounding to float.
            return static_cast<float>(static_cast<double>(static_cast<std::int32_t>(u32(p))) /
                                      2147483648.0);
    }
}

}  // namespace

// Only the first data chunk is decoded. Chunks before it are skipped by their padded size, and a
// format chunk seen later replaces an earlier one.
WavReadResult parseWav(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 12) {
        return fail("the file is too short for a WAV header (" + std::to_string(bytes.size()) +
                    " bytes)");
    }
    if (std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        return fail("not a WAV file (no RIFF/WAVE header)");
    }
    std::optional<Format> format;
    std::size_t at = 12;
    // A chunk header needs 8 bytes; trailing bytes shorter than that end the walk.
    while (at + 8 <= bytes.size()) {
        const std::uint8_t* chunk = bytes.data() + at;
        const std::uint32_t size = u32(chunk + 4);
        const std::size_t bodyAt = at + 8;
        const std::size_t available = bytes.size() - bodyAt;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // A cut-off format chunk fails here, whereas a cut-off data chunk is accepted below.
            if (size > available) {
                return fail("the format chunk is cut off");
            }
            Format f;
            if (std::string why = checkFormat(chunk + 8, size, f); !why.empty()) {
                return fail(why);
            }
            format = f;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!format) {
                return fail("the data chunk comes before the format chunk");
            }
            WavAudio audio;
            audio.sampleRate = static_cast<int>(format->rate);
            audio.channels = format->channels;
            // Streaming writers leave the size 0 or too large: take what is there.
            std::size_t dataBytes = size;
            // A size of 0 means the length is unknown, not truncated, so only an oversized claim
            // sets the flag.
            if (size == 0 || size > available) {
                audio.truncated = size != 0;
                dataBytes = available;
            }
            // A partial trailing frame is dropped. For example, 1001 bytes with blockAlign 4 give
            // 250 frames.
            const std::size_t frames = dataBytes / static_cast<std::size_t>(format->blockAlign);
            if (frames == 0) {
                return fail("the file holds no samples");
            }
            const int sampleBytes = format->bits / 8;
            audio.mono.resize(frames);
            const std::uint8_t* p = bytes.data() + bodyAt;
            for (std::size_t i = 0; i < frames; ++i) {
                float sum = 0;
                for (int c = 0; c < format->channels; ++c) {
                    sum += sampleAt(p, *format);
                    p += sampleBytes;
                }
                // The channels are averaged so that a full-scale signal on every channel stays
                // within -1..1.
                audio.mono[i] = sum / static_cast<float>(format->channels);
            }
            return {std::move(audio), {}};
        }
        // Chunks are padded to an even length.
        at = bodyAt + static_cast<std::size_t>(size) + (size & 1u);
    }
    // This is reached when no data chunk was found, and the message says which chunk was missing.
    return fail(format ? "the file has no data chunk" : "the file has no format chunk");
}

// The file size is checked before reading, so files over the limit are never loaded.
WavReadResult readWav(const std::filesystem::path& path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) {
        return fail("cannot read " + path.string() + ": " + error.message());
    }
    if (size > kMaxWavFileBytes) {
        return fail(path.string() + " is larger than " +
                    std::to_string(kMaxWavFileBytes / (1024 * 1024)) + " MiB");
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()),
                        static_cast<std::streamsize>(bytes.size()))) {
        return fail("cannot read " + path.string());
    }
    WavReadResult result = parseWav(bytes);
    if (!result.audio) {
        // Only failures get the path prefix; a successful result keeps an empty error.
        result.error = path.string() + ": " + result.error;
    }
    return result;
}

// The sizes are 32-bit, as in the RIFF format, so dataBytes wraps for more than 4 GiB of samples.
std::vector<std::uint8_t> encodeWav(std::span<const float> interleaved, int channels,
                                    int sampleRate, bool asFloat) {
    const std::uint32_t sampleBytes = asFloat ? 4 : 2;
    const auto dataBytes = static_cast<std::uint32_t>(interleaved.size() * sampleBytes);
    std::vector<std::uint8_t> out(44 + static_cast<std::size_t>(dataBytes));
    std::uint8_t* p = out.data();
    auto put = [&p](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            *p++ = static_cast<std::uint8_t>(v >> (8 * i));
    };
    auto tag = [&p](const char* t) {
        std::memcpy(p, t, 4);
        p += 4;
    };
    const auto ch = static_cast<std::uint32_t>(channels);
    const auto rate = static_cast<std::uint32_t>(sampleRate);
    tag("RIFF");
    // The RIFF size counts everything after its own 8 bytes: the 36 header bytes plus the data.
    put(36 + dataBytes, 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    put(asFloat ? kFormatFloat : kFormatPcm, 2);
    put(ch, 2);
    put(rate, 4);
    // This is the byte rate; the next field is the block size, which matches checkFormat's
    // blockAlign rule.
    put(rate * ch * sampleBytes, 4);
    put(ch * sampleBytes, 2);
    put(sampleBytes * 8, 2);
    tag("data");
    put(dataBytes, 4);
    for (const float sample : interleaved) {
        const float s = std::clamp(sample, -1.0f, 1.0f);
        if (asFloat) {
            std::uint32_t raw = 0;
            std::memcpy(&raw, &s, sizeof raw);
            put(raw, 4);
        } else {
            // Samples are scaled by 32767, so ±1 becomes ±32767. parseWav divides by 32768, so
            // read-back values are slightly smaller.
            const auto v = static_cast<std::int16_t>(std::lround(s * 32767.0f));
            put(static_cast<std::uint16_t>(v), 2);
        }
    }
    return out;
}

}  // namespace korvane::companion
