// The device base without a page: the colour array, the folders and the light data stream.
#include "devices/usb_device.h"

#include <gtest/gtest.h>

#include "tests/support/recording_backend.h"
#include "tests/support/test_device_host.h"

namespace korvane::devices {
namespace {

using korvane::testing::QuietDeviceHost;

TEST(SyncColours, OutOfRangeIndexesAreIgnored) {
    QuietDeviceHost host({"/prog", "/user"});
    CKorvaneUSBDevice device(host);
    device.setLedCount(2);
    device.SetSyncColour(1, 0x01020304);
    device.SetSyncColour(2, 0xFFFFFFFF);
    device.SetSyncColour(-1, 0xFFFFFFFF);
    EXPECT_EQ(device.GetSyncColour(1), 0x01020304u);
    EXPECT_EQ(device.GetSyncColour(2), 0u);
    EXPECT_EQ(device.GetSyncColour(-5), 0u);
}

TEST(Folders, AreBuiltFromProgramAndUserFolders) {
    QuietDeviceHost host({"/prog", "/user"});
    CKorvaneUSBDevice device(host);
    device.setFamilyName("mouse");
    device.setProfileFileName("{abc}");
    device.setLightGroup("brenta_light");
    EXPECT_EQ(device.defaultDataFile(), std::filesystem::path("/prog/DefaultData/mouse.Json"));
}

// A driver that counts the frames it is asked to stream and answers as told.
class StreamCounter : public drivers::DeviceDriver {
  public:
    using DeviceDriver::DeviceDriver;
    int streamLight(std::span<const std::uint8_t> frame) override {
        frames.emplace_back(frame.begin(), frame.end());
        return answer;
    }
    std::vector<std::vector<std::uint8_t>> frames;
    int answer = device::result::kDone;
};

class StreamingDevice : public CKorvaneUSBDevice {
  public:
    using CKorvaneUSBDevice::CKorvaneUSBDevice;
    drivers::DeviceDriver& driver() override { return counter; }
    StreamCounter counter{channel_};
};

TEST(SendLightFrame, OnlyTheOwnerOnItsCableStreamsAndARefusalPausesIt) {
    QuietDeviceHost host({"/prog", "/user"});
    StreamingDevice device(host);
    device.setLedCount(4);
    device.SetSyncColour(3, 0x80'10'20'30);  // level 0x80: red 0x30 streams as 0x18
    device.setLightingOwner(false);
    device.SendLightFrame();
    device.setLightingOwner(true);
    device.setWireless(true);
    device.SendLightFrame();
    EXPECT_TRUE(device.counter.frames.empty());

    device.setWireless(false);
    device.SendLightFrame();
    ASSERT_EQ(device.counter.frames.size(), 1u);
    EXPECT_EQ(device.counter.frames[0].size(), 12u);  // 3 × ledCount
    EXPECT_EQ(device.counter.frames[0][9], 0x18);

    // A frame the device did not take: the next ones wait 200 ms.
    device.counter.answer = device::result::kNoAnswer;
    device.SendLightFrame();
    device.SendLightFrame();
    EXPECT_EQ(device.counter.frames.size(), 2u);
}

}  // namespace
}  // namespace korvane::devices
