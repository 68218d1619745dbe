// The keyboard's on-board settings block: 26 bytes per on-board profile at profile × 25 in the
// settings memory (commands 0x05/0x06; the blocks overlap by one byte):
//   0 first byte (after a read: the active on-board profile)   1 light mode code (0xFE for the
//   host-driven codes 29 and 30)   2 level   3 4 − speed   4 direction   5 multicolour
//   6–8 red, green, blue   9–17 0   18 sub-mode (ZZCCLedMode)   19 W flag   20 6-key flag
//   21 Win-lock flag   22 report rate (0–3)   23–24 0   25 custom group (read only)
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "lighting/light_effect.h"
#include "profile/profile_records.h"

namespace korvane::drivers::keyboard {

inline constexpr std::size_t kSettingsBlockSize = 26;
inline constexpr std::size_t kSettingsStride = 25;
// Codes of the modes the program drives itself: the keyboard is told 0xFE instead.
inline constexpr int kMusicModeCode = 29;
inline constexpr int kExternalModeCode = 30;
inline constexpr std::uint8_t kHostDrivenCode = 0xFE;
inline constexpr int kReportRateCount = 4;

using KeyboardSettingsBlock = std::array<std::uint8_t, kSettingsBlockSize>;

namespace block {
inline constexpr std::size_t kFirstByte = 0;
inline constexpr std::size_t kLightMode = 1;
inline constexpr std::size_t kLevel = 2;
inline constexpr std::size_t kSpeed = 3;
inline constexpr std::size_t kDirection = 4;
inline constexpr std::size_t kMultiColour = 5;
inline constexpr std::size_t kRed = 6;
inline constexpr std::size_t kGreen = 7;
inline constexpr std::size_t kBlue = 8;
inline constexpr std::size_t kCleared = 16;
inline constexpr std::size_t kSubMode = 18;
inline constexpr std::size_t kWFlag = 19;
inline constexpr std::size_t kKey6Flag = 20;
inline constexpr std::size_t kWinFlag = 21;
inline constexpr std::size_t kReportRate = 22;
inline constexpr std::size_t kCustomGroup = 25;
}  // namespace block

struct KeyboardSettingsInput {
    std::uint8_t firstByte = 0;
    lighting::LightEffect light;
    // The firmware code of light mode m (LightModeCodeList); negative: the mode itself.
    std::function<int(int mode)> modeCode;
    profile::SystemStagesRecord system;
};

KeyboardSettingsBlock buildKeyboardSettingsBlock(const KeyboardSettingsInput& input);

// What a read block says about the lighting: the mode is the first mode whose code equals byte
// 1 (the byte itself when none does; 0xFE keeps `current`'s mode), level 2, speed 4 − byte 3
// (0 above 4), direction 4, multicolour 5, colour 6–8, sub-mode 18, custom group 25. Fields the
// block does not carry come from `current`.
lighting::LightEffect lightingFromBlock(const KeyboardSettingsBlock& block,
                                        const lighting::LightEffect& current,
                                        const std::function<int(int code)>& modeForCode);
// The three flags of a read block over `current` (the report rate is not read back).
profile::SystemStagesRecord switchesFromBlock(const KeyboardSettingsBlock& block,
                                              const profile::SystemStagesRecord& current);

}  // namespace korvane::drivers::keyboard
