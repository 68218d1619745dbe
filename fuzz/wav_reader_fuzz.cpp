// korvane-audio's WAV reader on arbitrary bytes: it reads the file or names what is wrong,
// and never reads outside the bytes it was given.

#include <cstddef>
#include <cstdint>
#include <span>

#include "companion/wav_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto result = korvane::companion::parseWav(std::span<const std::uint8_t>(data, size));
    if (result.audio.has_value() == !result.error.empty()) {
        __builtin_trap();
    }
    return 0;
}
