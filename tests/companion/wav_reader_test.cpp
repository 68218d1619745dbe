// WAV files for korvane-audio's file input: the formats it reads, and damaged files that must
// give a clear reason and never a crash.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "companion/wav_reader.h"

namespace korvane::companion {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds WAV files byte by byte in memory and checks that parseWav turns them into a mono mix with
// sample rate, channel count and a truncation flag, or else into an error whose text holds given
// words. put writes the low n bytes of a value, least significant first; tag writes four
// characters; wavFile joins them into the 12-byte RIFF header, a format chunk described by Fmt and
// a data chunk. The tests cover the sample formats that are read, skipped chunks, a cut data
// chunk, a list of damaged headers with the words each error must hold, every prefix and every
// flipped header byte of one file, and a round trip through encodeWav and readWav on disk.
void put(Bytes& b, std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
// Copies exactly four characters and never looks for a terminator, so t must point at four or more
// chars.
void tag(Bytes& b, const char* t) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(t[i]));
}

// Left at its defaults it describes 16-bit stereo integer PCM at 44100 Hz; tests change single
// fields, and f = {} restores all of them.
struct Fmt {
    std::uint16_t format = 1;
    std::uint16_t channels = 2;
    std::uint32_t rate = 44100;
    std::uint16_t bits = 16;
    int blockAlign = -1;  // -1: channels x bits / 8
    // When set, wavFile writes the tag 0xFFFE and a 40-byte format chunk, and format is not
    // written at all.
    bool extensible = false;
    // Written as the first two bytes of the 16-byte sub-format GUID; the fixed 14-byte tail in
    // wavFile follows it.
    std::uint16_t subFormat = 1;
};

// A file with the given format chunk and data bytes, written here byte by byte.
Bytes wavFile(const Fmt& f, const Bytes& data) {
    Bytes b;
    tag(b, "RIFF");
    put(b, 0, 4);  // readers ignore the RIFF size
    tag(b, "WAVE");
    tag(b, "fmt ");
    // The chunk body is 16 bytes, so the data chunk header starts at offset 36, or at 60 with the
    // 24 extension bytes.
    put(b, f.extensible ? 40 : 16, 4);
    put(b, f.extensible ? 0xFFFE : f.format, 2);
    put(b, f.channels, 2);
    put(b, f.rate, 4);
    // With the defaults: 2 x 16 / 8 = 4 bytes per frame.
    const int align = f.blockAlign >= 0 ? f.blockAlign : f.channels * f.bits / 8;
    // The byte rate follows from the alignment, e.g. 44100 x 4 = 176400, so a changed blockAlign
    // also changes it.
    put(b, f.rate * static_cast<std::uint32_t>(align), 4);
    put(b, static_cast<std::uint32_t>(align), 2);
    put(b, f.bits, 2);
    if (f.extensible) {
        // The size of the extension that follows: 2 + 4 + 16 bytes.
        put(b, 22, 2);
        put(b, f.bits, 2);
        put(b, 3, 4);  // channel mask
        put(b, f.subFormat, 2);
        const std::uint8_t tail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                       0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        b.insert(b.end(), tail, tail + 14);
    }
    tag(b, "data");
    // Always the real length of data, so a test that needs a different declared size patches these
    // four bytes afterwards.
    put(b, static_cast<std::uint32_t>(data.size()), 4);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

Bytes pcm16(std::initializer_list<int> samples) {
    Bytes b;
    for (const int s : samples)
        put(b, static_cast<std::uint16_t>(static_cast<std::int16_t>(s)), 2);
    return b;
}

void expectError(const Bytes& bytes, const std::string& words) {
    const WavReadResult r = parseWav(bytes);
    EXPECT_FALSE(r.audio);
    EXPECT_NE(r.error.find(words), std::string::npos) << "error: " << r.error;
}

TEST(CompanionWavReader, ReadsSixteenBitStereoAsMonoMean) {
    // Three frames: (0.5, 0) averages to 0.25, (-1, -1) to -1, and (100, -100) cancels to 0.
    const WavReadResult r = parseWav(wavFile({}, pcm16({16384, 0, -32768, -32768, 100, -100})));
    ASSERT_TRUE(r.audio) << r.error;
    EXPECT_EQ(r.audio->sampleRate, 44100);
    EXPECT_EQ(r.audio->channels, 2);
    EXPECT_FALSE(r.audio->truncated);
    ASSERT_EQ(r.audio->mono.size(), 3u);
    EXPECT_FLOAT_EQ(r.audio->mono[0], 0.25f);
    EXPECT_FLOAT_EQ(r.audio->mono[1], -1.0f);
    EXPECT_FLOAT_EQ(r.audio->mono[2], 0.0f);
}

TEST(CompanionWavReader, ReadsFloat24And32BitAndExtensibleFiles) {
    Bytes floats;
    for (const float f : {0.5f, -0.25f, std::numeric_limits<float>::quiet_NaN(), 3.0f}) {
        std::uint32_t raw = 0;
        std::memcpy(&raw, &f, 4);
        put(floats, raw, 4);
    }
    Fmt mono;
    mono.format = 3;
    mono.channels = 1;
    mono.bits = 32;
    mono.rate = 8000;
    WavReadResult r = parseWav(wavFile(mono, floats));
    ASSERT_TRUE(r.audio) << r.error;
    EXPECT_EQ(r.audio->mono, (std::vector<float>{0.5f, -0.25f, 0.0f, 1.0f}))
        << "NaN becomes silence, overshoot is clipped";

    Fmt pcm24;
    pcm24.channels = 1;
    pcm24.bits = 24;
    // 0x400000 / 0x800000 = 0.5, and 0x800000 as a signed 24-bit value is -8388608, the full
    // negative scale.
    r = parseWav(wavFile(pcm24, {0x00, 0x00, 0x40, 0x00, 0x00, 0x80}));  // 0.5, -1
    ASSERT_TRUE(r.audio) << r.error;
    EXPECT_EQ(r.audio->mono, (std::vector<float>{0.5f, -1.0f}));

    Fmt pcm32;
    pcm32.channels = 1;
    pcm32.bits = 32;
    Bytes data;
    // As signed 32-bit this is -1073741824, which is -2^31 / 2.
    put(data, 0xC0000000u, 4);  // -0.5
    r = parseWav(wavFile(pcm32, data));
    ASSERT_TRUE(r.audio) << r.error;
    EXPECT_EQ(r.audio->mono, (std::vector<float>{-0.5f}));

    Fmt ext;
    ext.extensible = true;
    ext.rate = 48000;
    // One stereo frame at half scale in both channels, so the mean is 0.5.
    r = parseWav(wavFile(ext, pcm16({16384, 16384})));
    ASSERT_TRUE(r.audio) << r.error;
    EXPECT_EQ(r.audio->sampleRate, 48000);
    EXPECT_EQ(r.audio->mono, (std::vector<float>{0.5f}));
}

TEST(CompanionWavReader, SkipsOtherChunksAndTakesWhatACutDataChunkHolds) {
    Bytes file = wavFile({}, pcm16({1000, 1000, 2000, 2000}));
    // A LIST chunk of odd length (padded) before "data".
    const auto dataAt = file.end() - 8 - 8;
    Bytes list;
    tag(list, "LIST");
    put(list, 3, 4);
    // Three bytes of body and one pad byte, as chunks of odd length are padded to an even size.
    list.insert(list.end(), {'a', 'b', 'c', 0});
    file.insert(dataAt, list.begin(), list.end());
    WavReadResult r = parseWav(file);
    ASSERT_TRUE(r.audio) << r.error;
    EXPECT_EQ(r.audio->mono.size(), 2u);

    // The data chunk says 1000 frames; the file holds 2 and half of a third.
    Bytes cut = wavFile({}, pcm16({1000, 1000, 2000, 2000, 3000}));
    // The file ends with the 4-byte size and 10 bytes of samples.
    const std::size_t sizeAt = cut.size() - 10 - 4;
    // 0x0FA0 = 4000 bytes, 1000 frames of 4 bytes; the 10 bytes present give 2 whole frames, and
    // the half frame is dropped.
    cut[sizeAt] = 0xA0;
    cut[sizeAt + 1] = 0x0F;
    r = parseWav(cut);
    ASSERT_TRUE(r.audio) << r.error;
    EXPECT_TRUE(r.audio->truncated);
    EXPECT_EQ(r.audio->mono.size(), 2u);
}

TEST(CompanionWavReader, DamagedFilesGiveAClearReason) {
    expectError({}, "too short");
    // Ten bytes, fewer than the 12 of the RIFF and WAVE tags with the size between them.
    expectError({'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A'}, "too short");
    Bytes notWave = wavFile({}, pcm16({0, 0}));
    // Offset 8 holds the form type.
    std::memcpy(notWave.data() + 8, "AVI ", 4);
    expectError(notWave, "not a WAV file");

    // A header cut in the middle of the format chunk.
    const Bytes good = wavFile({}, pcm16({0, 0}));
    // The format chunk body runs from offset 20 to 36, so 30 bytes stop inside it.
    expectError(Bytes(good.begin(), good.begin() + 30), "cut off");
    // Only the RIFF header.
    expectError(Bytes(good.begin(), good.begin() + 12), "no format chunk");
    // The header without data.
    expectError(Bytes(good.begin(), good.begin() + 36), "no data chunk");

    Fmt f;
    f.format = 2;  // ADPCM
    expectError(wavFile(f, pcm16({0, 0})), "format tag 2");
    f = {};
    f.bits = 8;
    // Two bytes make one stereo frame at 8 bits.
    expectError(wavFile(f, {0, 0}), "8-bit PCM");
    f = {};
    f.format = 3;
    f.bits = 64;
    // 16 bytes are one stereo frame of two 8-byte samples, so only the sample size can be refused.
    expectError(wavFile(f, Bytes(16, 0)), "64-bit float");
    f = {};
    f.channels = 0;
    expectError(wavFile(f, pcm16({0, 0})), "0 channels");
    f = {};
    f.channels = 9;
    // 18 bytes make one frame of nine 16-bit samples.
    expectError(wavFile(f, Bytes(18, 0)), "9 channels");
    f = {};
    f.rate = 0;
    expectError(wavFile(f, pcm16({0, 0})), "sample rate 0");
    f = {};
    // 3 differs from the 4 that 2 channels of 16 bits need.
    f.blockAlign = 3;
    expectError(wavFile(f, pcm16({0, 0})), "block size 3");
    f = {};
    f.extensible = true;
    f.subFormat = 2;
    Bytes badGuid = wavFile(f, pcm16({0, 0}));
    // Offset 20 starts the format body and 24 more bytes reach the GUID, so this is its fourth
    // byte, inside the fixed tail.
    badGuid[20 + 24 + 3] = 0x99;  // the GUID's tail
    expectError(badGuid, "sub-format");
    expectError(wavFile({}, {}), "no samples");
    // Three bytes are short of one 4-byte frame.
    expectError(wavFile({}, {1, 2, 3}), "no samples");  // less than one frame

    Bytes dataFirst;
    tag(dataFirst, "RIFF");
    put(dataFirst, 0, 4);
    tag(dataFirst, "WAVE");
    tag(dataFirst, "data");
    // A 2-byte data chunk with its two bytes, and no format chunk ahead of it.
    put(dataFirst, 2, 4);
    put(dataFirst, 0, 2);
    expectError(dataFirst, "before the format chunk");
}

TEST(CompanionWavReader, EveryCutOfAGoodFileIsReadOrRefusedWithoutHarm) {
    Fmt ext;
    ext.extensible = true;
    const Bytes file = wavFile(ext, pcm16({1, 2, 3, 4, 5, 6}));
    // n runs from the empty file to the whole file, so every length in between is tried.
    for (std::size_t n = 0; n <= file.size(); ++n) {
        const WavReadResult r =
            parseWav(Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n)));
        // Each result must carry either audio or an error, never both and never neither.
        EXPECT_NE(r.audio.has_value(), !r.error.empty()) << n;
    }
    // And with every byte of the header changed in turn.
    for (std::size_t at = 0; at < 68 && at < file.size(); ++at) {
        Bytes changed = file;
        changed[at] ^= 0xFF;
        const WavReadResult r = parseWav(changed);
        EXPECT_NE(r.audio.has_value(), !r.error.empty()) << at;
    }
}

TEST(CompanionWavReader, FilesOnDiskAndTheEncoderAgree) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("korvane-wav-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // Interleaved frames (0.5, -0.5), (0.25, 0.25) and (-1, -1), whose means are 0, 0.25 and -1.
    const std::vector<float> stereo = {0.5f, -0.5f, 0.25f, 0.25f, -1.0f, -1.0f};
    for (const bool asFloat : {false, true}) {
        const Bytes bytes = encodeWav(stereo, 2, 22050, asFloat);
        const auto path = dir / (asFloat ? "f.wav" : "i.wav");
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        const WavReadResult r = readWav(path);
        ASSERT_TRUE(r.audio) << r.error;
        EXPECT_EQ(r.audio->sampleRate, 22050);
        ASSERT_EQ(r.audio->mono.size(), 3u);
        // The tolerance allows for the rounding of the integer encoding.
        EXPECT_NEAR(r.audio->mono[0], 0.0f, 1e-4);
        EXPECT_NEAR(r.audio->mono[1], 0.25f, 1e-4);
        EXPECT_NEAR(r.audio->mono[2], -1.0f, 1e-4);
    }
    const WavReadResult missing = readWav(dir / "missing.wav");
    EXPECT_FALSE(missing.audio);
    // The error names the file that could not be opened.
    EXPECT_NE(missing.error.find("missing.wav"), std::string::npos) << missing.error;
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace korvane::companion
