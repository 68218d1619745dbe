/*
 * Translates between the keyboard's 26-byte on-board settings block and the program's lighting and
 * switch records. buildKeyboardSettingsBlock fills a block for writing from a lighting record and
 * the system flags. lightingFromBlock and switchesFromBlock lay a read block over the records the
 * caller passes in, changing only the fields the block carries.
 */
#include "drivers/keyboard_settings_block.h"

#include <algorithm>

namespace korvane::drivers::keyboard {

KeyboardSettingsBlock buildKeyboardSettingsBlock(const KeyboardSettingsInput& in) {
    KeyboardSettingsBlock b{};
    const lighting::LightEffect& light = in.light;
    b[block::kFirstByte] = in.firstByte;
    // Without a mapping function, or when it answers negative, the mode index itself is sent: mode
    // 3 with code 12 sends 12, while mode 3 with -1 sends 3.
    const int code = in.modeCode ? in.modeCode(light.SelectItem) : -1;
    const int sent = code < 0 ? light.SelectItem : code;
    // The test runs on the value about to be sent, so code 29 or 30 from either source is replaced
    // by 0xFE.
    b[block::kLightMode] = sent == kMusicModeCode || sent == kExternalModeCode
                               ? kHostDrivenCode
                               : static_cast<std::uint8_t>(sent);
    b[block::kLevel] = light.Light;
    // A speed the keyboard does not have is sent as its fastest.
    b[block::kSpeed] = static_cast<std::uint8_t>(light.Speed > 4 ? 0 : 4 - light.Speed);
    b[block::kDirection] = light.Fx;
    b[block::kMultiColour] = light.MultiColor;
    b[block::kRed] = light.Red;
    b[block::kGreen] = light.Green;
    b[block::kBlue] = light.Blue;
    b[block::kSubMode] = light.ZZCCLedMode;
    b[block::kWFlag] = static_cast<std::uint8_t>(in.system.WFlag);
    b[block::kKey6Flag] = static_cast<std::uint8_t>(in.system.Key6Flag);
    b[block::kWinFlag] = static_cast<std::uint8_t>(in.system.WinFlag);
    b[block::kReportRate] = static_cast<std::uint8_t>(in.system.PollingRate);
    return b;
}

lighting::LightEffect lightingFromBlock(const KeyboardSettingsBlock& b,
                                        const lighting::LightEffect& current,
                                        const std::function<int(int)>& modeForCode) {
    lighting::LightEffect light = current;
    const std::uint8_t code = b[block::kLightMode];
    // 0xFE names no single mode, so the current mode is kept; any other byte maps back through
    // modeForCode, or stands as the mode when that answers negative.
    if (code != kHostDrivenCode) {
        const int mode = modeForCode ? modeForCode(code) : -1;
        light.SelectItem = static_cast<std::uint8_t>(mode < 0 ? code : mode);
    }
    light.Light = b[block::kLevel];
    // Same inversion as on the write: byte 1 gives speed 3, and byte 7 gives 0.
    light.Speed = static_cast<std::uint8_t>(b[block::kSpeed] > 4 ? 0 : 4 - b[block::kSpeed]);
    light.Fx = b[block::kDirection];
    light.MultiColor = b[block::kMultiColour];
    light.Red = b[block::kRed];
    light.Green = b[block::kGreen];
    light.Blue = b[block::kBlue];
    light.ZZCCLedMode = b[block::kSubMode];
    light.CustomGroup = b[block::kCustomGroup];
    return light;
}

profile::SystemStagesRecord switchesFromBlock(const KeyboardSettingsBlock& b,
                                              const profile::SystemStagesRecord& current) {
    profile::SystemStagesRecord s = current;
    s.WFlag = b[block::kWFlag];
    s.Key6Flag = b[block::kKey6Flag];
    s.WinFlag = b[block::kWinFlag];
    return s;
}

}  // namespace korvane::drivers::keyboard
