/*
 * Packs a program version and a list of device templates into the fixed little-endian device
 * report, and reads single words back out of it. buildDeviceReport writes each value through
 * putWord, which stores the four bytes of a 32-bit value low byte first. reportWord reassembles
 * the bytes in the same order, so any word written at an index reads back unchanged.
 */
#include "platform/ipc/device_report.h"

namespace korvane::ipc {
namespace {

void putWord(DeviceReport& report, std::size_t index, std::uint32_t value) {
    const std::size_t at = index * 4;
    report[at] = static_cast<std::uint8_t>(value);
    report[at + 1] = static_cast<std::uint8_t>(value >> 8);
    report[at + 2] = static_cast<std::uint8_t>(value >> 16);
    report[at + 3] = static_cast<std::uint8_t>(value >> 24);
}

}  // namespace

DeviceReport buildDeviceReport(const ProgramVersion& version,
                               std::span<const ReportedTemplate> templates) {
    DeviceReport report{};
    putWord(report, 0, version.major);
    putWord(report, 1, version.minor);
    putWord(report, 2, version.patch);
    putWord(report, 3, version.tweak);
    putWord(report, 4, static_cast<std::uint32_t>(templates.size()));
    std::size_t word = kDeviceReportFirstTemplateWord;
    for (const ReportedTemplate& t : templates) {
        // Each template needs three whole words. With 256 words and templates starting at word 5,
        // at most 83 templates fit (words 5 to 253). The 84th would need words 254 to 256, so the
        // loop stops there, while word 4 still counts every template.
        if (word + 3 > kDeviceReportWords) {
            break;
        }
        putWord(report, word++, t.vendorId);
        putWord(report, word++, t.productId);
        putWord(report, word++, t.kind);
    }
    return report;
}

std::uint32_t reportWord(const DeviceReport& report, std::size_t index) {
    if (index >= kDeviceReportWords) {
        return 0;
    }
    const std::size_t at = index * 4;
    return static_cast<std::uint32_t>(report[at]) | (static_cast<std::uint32_t>(report[at + 1]) << 8) |
           (static_cast<std::uint32_t>(report[at + 2]) << 16) |
           (static_cast<std::uint32_t>(report[at + 3]) << 24);
}

}  // namespace korvane::ipc
