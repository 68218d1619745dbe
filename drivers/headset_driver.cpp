/*
 * Builds and sends the headset's light frames. buildLightReports spreads the thirteen lights' red,
 * green and blue levels over twelve fixed-layout 17-byte reports, and sendLightReports pushes them
 * one by one through the channel's wired interface, counting how many were accepted.
 */
#include "drivers/headset_driver.h"

#include <algorithm>

namespace korvane::drivers {

namespace headset {

LightReports buildLightReports(std::span<const LightLevels, kLightCount> lights) {
    // Registers by channel: first half, second half.
    static constexpr std::uint8_t kRegisters[3][2] = {{0xAA, 0xAD}, {0xAB, 0xAE}, {0xAC, 0xAF}};
    LightReports reports{};
    std::size_t r = 0;
    // Loop order fixes the sending order: channel outermost, then target, then half, so reports
    // 0–3 are red (0x22 first half, 0x22 second, 0x44 first, 0x44 second), then four green, then
    // four blue.
    for (std::size_t channel = 0; channel < 3; ++channel) {
        for (const std::uint8_t target : kTargets) {
            for (std::size_t half = 0; half < 2; ++half) {
                LightReport& report = reports[r++];
                report[0] = kReportId;
                report[1] = target;
                report[2] = kRegisters[channel][half];
                // First half puts lights 0–6 in bytes 4–10, second half lights 7–12 in bytes 4–9;
                // byte 3 and the trailing bytes stay zero from reports{}.
                const std::size_t first = half == 0 ? 0 : kFirstHalf;
                const std::size_t last = half == 0 ? kFirstHalf : kLightCount;
                for (std::size_t i = first; i < last; ++i) {
                    const LightLevels& l = lights[i];
                    const std::uint8_t value = channel == 0 ? l.red : channel == 1 ? l.green : l.blue;
                    // A red of 255 is sent as 247; smaller values pass unchanged.
                    report[4 + i - first] = std::min(value, kChannelCap);
                }
            }
        }
    }
    return reports;
}

}  // namespace headset

int HeadsetDriver::sendLightReports(const headset::LightReports& reports) {
    if (!channel_.isOpen()) {
        // A closed channel sends nothing and reports 0 taken.
        return 0;
    }
    int taken = 0;
    for (const headset::LightReport& report : reports) {
        // A refused report does not stop the others; only accepted ones are counted, so 12 means
        // the whole frame went through.
        if (channel_.wired().setOutputReport(report)) {
            ++taken;
        }
    }
    return taken;
}

}  // namespace korvane::drivers
