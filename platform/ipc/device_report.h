// The device report a tool asks the window for: which program version runs and which device
// tab templates (vendor id, product id, kind) it knows. A fixed 1024-byte block of 32-bit
// little-endian words, zero except:
//   words 0-3  the program's version, one part per word (major, minor, patch, tweak)
//   word 4     the number of templates
//   from 5     three words per template, in table order: vendor id, product id, kind
// Templates that would not fit the block are left out (word 4 still counts all of them, so a
// reader can tell).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace korvane::ipc {

inline constexpr std::size_t kDeviceReportBytes = 1024;
inline constexpr std::size_t kDeviceReportWords = kDeviceReportBytes / 4;
inline constexpr std::size_t kDeviceReportFirstTemplateWord = 5;

using DeviceReport = std::array<std::uint8_t, kDeviceReportBytes>;

struct ReportedTemplate {
    std::uint32_t vendorId = 0;
    std::uint32_t productId = 0;
    std::uint32_t kind = 0;
};

// One byte per part: each part is kept to its low byte, as the tools read it.
struct ProgramVersion {
    std::uint8_t major = 0;
    std::uint8_t minor = 0;
    std::uint8_t patch = 0;
    std::uint8_t tweak = 0;
};

DeviceReport buildDeviceReport(const ProgramVersion& version,
                               std::span<const ReportedTemplate> templates);

// Word `index` of a report (little-endian); 0 beyond the block.
std::uint32_t reportWord(const DeviceReport& report, std::size_t index);

}  // namespace korvane::ipc
