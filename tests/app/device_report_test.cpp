// The device report's block: every word at its place, little-endian, the rest zero.

#include <gtest/gtest.h>

#include <vector>

#include "app/main_window.h"
#include "app/program_version.h"
#include "device/supported_device.h"
#include "platform/ipc/device_report.h"

namespace korvane::ipc {
namespace {

// The layout is: words 0–3 hold the version, word 4 the template count, and from word 5 three
// words per template (vendor, product, kind). For example, the second template fills words 8–10.
// The 1024-byte block holds 256 four-byte words.
TEST(DeviceReportTest, VersionCountAndTemplatesTakeTheirWordsAndTheRestIsZero) {
    const std::vector<ReportedTemplate> templates{{0x320F, 0x221C, 2}, {0x0C76, 0x1630, 7}};
    const DeviceReport report = buildDeviceReport({2, 3, 0, 2}, templates);

    ASSERT_EQ(report.size(), 1024u);
    const std::vector<std::uint32_t> head{2, 3, 0, 2, 2, 0x320F, 0x221C, 2, 0x0C76, 0x1630, 7};
    for (std::size_t i = 0; i < head.size(); ++i) {
        EXPECT_EQ(reportWord(report, i), head[i]) << "word " << i;
    }
    // ASSERT inside the tail loop stops at the first non-zero word instead of reporting every word
    // after it.
    for (std::size_t i = head.size(); i < kDeviceReportWords; ++i) {
        ASSERT_EQ(reportWord(report, i), 0u) << "word " << i;
    }
}

// Each word is stored low byte first. 0x11223344 fills bytes 20–23 as 44 33 22 11. Word 6
// (0xA1B2C3D4) starts at byte 24 with D4 and ends at byte 27 with A1. Word 7 (the kind, 9) starts
// at byte 28.
TEST(DeviceReportTest, WordsAreLittleEndian) {
    const std::vector<ReportedTemplate> templates{{0x11223344, 0xA1B2C3D4, 9}};
    const DeviceReport report = buildDeviceReport({1, 0, 0, 0}, templates);
    // Word 5 starts at byte 20.
    EXPECT_EQ(report[20], 0x44);
    EXPECT_EQ(report[21], 0x33);
    EXPECT_EQ(report[22], 0x22);
    EXPECT_EQ(report[23], 0x11);
    EXPECT_EQ(report[24], 0xD4);
    EXPECT_EQ(report[27], 0xA1);
    EXPECT_EQ(report[28], 9);
    EXPECT_EQ(report[0], 1);
    EXPECT_EQ(report[1], 0);
}

// Word 4 keeps the real count of 90, but only 83 triples are written. The last written template,
// index 82, has its vendor 83 at word 5 + 82*3 = 251 and its kind at word 253. Words 254 and 255
// stay zero, because two words can't hold a three-word template.
TEST(DeviceReportTest, TemplatesBeyondTheBlockAreCountedButLeftOut) {
    // (256 - 5) / 3 = 83 templates fit.
    std::vector<ReportedTemplate> templates(90);
    for (std::size_t i = 0; i < templates.size(); ++i) {
        templates[i] = {static_cast<std::uint32_t>(i + 1), 0xFFFF, 1};
    }
    const DeviceReport report = buildDeviceReport({}, templates);
    EXPECT_EQ(reportWord(report, 4), 90u);
    EXPECT_EQ(reportWord(report, 5 + 82 * 3), 83u);
    EXPECT_EQ(reportWord(report, 5 + 82 * 3 + 2), 1u);
    EXPECT_EQ(reportWord(report, 254), 0u);
    EXPECT_EQ(reportWord(report, 255), 0u);
}

// The window's report must carry the build's version and each tab template's triple in list order,
// and the word right after the last triple must be zero.
TEST(DeviceReportTest, TheWindowReportsTheBuildsVersionAndEveryTabTemplate) {
    const DeviceReport report = app::CMainWnd::deviceReport();
    EXPECT_EQ(reportWord(report, 0), app::kProgramVersion.major);
    EXPECT_EQ(reportWord(report, 1), app::kProgramVersion.minor);
    EXPECT_EQ(reportWord(report, 2), app::kProgramVersion.patch);
    EXPECT_EQ(reportWord(report, 3), app::kProgramVersion.tweak);
    const auto& templates = device::deviceTabTemplates();
    ASSERT_EQ(reportWord(report, 4), templates.size());
    for (std::size_t t = 0; t < templates.size(); ++t) {
        EXPECT_EQ(reportWord(report, 5 + 3 * t), static_cast<std::uint32_t>(templates[t].vendorId));
        EXPECT_EQ(reportWord(report, 6 + 3 * t), static_cast<std::uint32_t>(templates[t].productId));
        EXPECT_EQ(reportWord(report, 7 + 3 * t), static_cast<std::uint32_t>(templates[t].kind));
    }
    EXPECT_EQ(reportWord(report, 5 + 3 * templates.size()), 0u);
}

}  // namespace
}  // namespace korvane::ipc
