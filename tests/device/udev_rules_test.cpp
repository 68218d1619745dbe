// The udev rules come from the supported-device table: every device of the table gets its
// rule, no other device gets one, and each rule hands the hidraw nodes to the seat's user
// only. The AppStream file names the same devices for software centres.

#include "device/udev_rules.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <utility>

#include "device/supported_device.h"

namespace korvane::device {
namespace {

using Ids = std::pair<unsigned, unsigned>;

std::set<Ids> tableIds() {
    std::set<Ids> ids;
    for (const SupportedDevice& row : supportedDevices()) {
        ids.emplace(row.vendorId, row.productId);
    }
    return ids;
}

TEST(UdevRules, EveryTableDeviceHasOneRuleAndNoOtherDeviceHasOne) {
    static const std::regex kIds(R"re(ATTRS\{idVendor\}=="([0-9a-f]{4})", ATTRS\{idProduct\}=="([0-9a-f]{4})")re");
    std::istringstream lines(udevRules());
    std::multiset<Ids> ruled;
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::smatch m;
        ASSERT_TRUE(std::regex_search(line, m, kIds)) << "a rule without both ids: " << line;
        ruled.emplace(std::stoul(m[1].str(), nullptr, 16), std::stoul(m[2].str(), nullptr, 16));
    }
    const std::set<Ids> table = tableIds();
    EXPECT_EQ(std::set<Ids>(ruled.begin(), ruled.end()), table);
    EXPECT_EQ(ruled.size(), table.size()) << "a device has more than one rule";
}

TEST(UdevRules, EachRuleTagsTheHidrawNodesForTheSeatUserOnly) {
    std::istringstream lines(udevRules());
    std::string line;
    int rules = 0;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#') continue;
        ++rules;
        SCOPED_TRACE(line);
        EXPECT_EQ(line.rfind("SUBSYSTEM==\"hidraw\", ", 0), 0u) << "only hidraw nodes";
        EXPECT_NE(line.find(", TAG+=\"uaccess\""), std::string::npos);
        // No mode, group or owner: those would open the nodes to others than the seat's user.
        for (const char* key : {"MODE", "GROUP", "OWNER", "RUN", "PROGRAM"}) {
            EXPECT_EQ(line.find(key), std::string::npos) << key;
        }
    }
    EXPECT_GT(rules, 0);
    // udev applies the uaccess tag in 73-seat-late.rules: this file must sort before it.
    EXPECT_LT(std::string(kUdevRulesFileName), std::string("73-seat-late.rules"));
}

TEST(UdevRules, TheAppStreamFileNamesTheSameDevices) {
    std::ifstream in(std::filesystem::path(KORVANE_SOURCE_ROOT) / "packaging" / "org.korvane.Korvane.metainfo.xml");
    ASSERT_TRUE(in);
    std::stringstream text;
    text << in.rdbuf();
    const std::string xml = text.str();
    static const std::regex kModalias(R"re(<modalias>usb:v([0-9A-F]{4})p([0-9A-F]{4})\*</modalias>)re");
    std::set<Ids> listed;
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), kModalias); it != std::sregex_iterator(); ++it) {
        listed.emplace(std::stoul((*it)[1].str(), nullptr, 16), std::stoul((*it)[2].str(), nullptr, 16));
    }
    EXPECT_EQ(listed, tableIds());
}

}  // namespace
}  // namespace korvane::device
