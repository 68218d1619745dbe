// What every family's driver shares: the command channel, the reachability rule of a device
// behind its receiver, the device information, the power status and the light data stream.
//
// A driver runs a family's command sequences on the device object's CommandChannel and speaks
// in plain records and result codes (device/command_channel.h): it never looks at a profile or a
// page, and it never turns a failure into success. The operations are virtual so that pages and
// device objects can be tested against a fake.
//
// Threads: any; the channel serialises the exchanges.
#pragma once

#include <array>
#include <optional>
#include <cstddef>
#include <cstdint>
#include <span>

#include "device/command_channel.h"

namespace korvane::drivers {

// The 34-byte answer of the device-information command, kept as read, with the fields the
// program interprets.
struct DeviceInformation {
    std::array<std::uint8_t, device::kDeviceInfoSize> bytes{};

    int keyCount() const { return bytes[5]; }
    // Macro memory in bytes (byte 6 counts units of 128).
    std::size_t macroCapacity() const { return std::size_t{bytes[6]} * 128; }
    std::uint16_t sensor() const { return word(9); }
    std::uint16_t firmwareVersion() const { return word(32); }

    friend bool operator==(const DeviceInformation&, const DeviceInformation&) = default;

  private:
    std::uint16_t word(std::size_t at) const {
        return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
    }
};

// Command 0x1A at address 0: byte 0 charge in percent, 1 charging state, 2 the phone on a mouse
// pad's charger, 3 the wireless mark (set by the program), 4 passed on to the window.
using PowerStatus = std::array<std::uint8_t, 6>;

// A short English name of a result code for diagnostics and the command-line tool.
const char* resultName(int result);

class DeviceDriver {
  public:
    explicit DeviceDriver(device::CommandChannel& channel) : channel_(channel) {}
    virtual ~DeviceDriver() = default;
    DeviceDriver(const DeviceDriver&) = delete;
    DeviceDriver& operator=(const DeviceDriver&) = delete;

    device::CommandChannel& channel() { return channel_; }
    bool channelOpen() const { return channel_.isOpen(); }
    // The channel talks through the receiver.
    bool throughReceiver() const { return channel_.isWireless(); }

    // The wireless guard every write obeys: through the cable always; through the receiver
    // only when the channel is open and the device answers the link query.
    virtual bool reachable();
    // Open, through the receiver, and the device answers.
    virtual bool online();

    virtual int readDeviceInformation(DeviceInformation& out);
    virtual int readPowerStatus(PowerStatus& out);
    // One light frame (command 0x12); dropped while a configuration exchange runs.
    virtual int streamLight(std::span<const std::uint8_t> frame);
    // Command 0x1C: the host drives the lighting from now on.
    virtual int takeLighting();
    // The macro image (keys/macro_image.h): 0x01, 0x15 with the image, 0x02, each behind the
    // guard. The mouse and the keyboard take the same image.
    virtual int writeMacros(std::span<const std::uint8_t> image);

  protected:
    // Runs the data steps of a write between 0x01 and 0x02. The first step that fails ends the
    // write with its result; once 0x01 was answered, 0x02 is still sent so the device does not
    // stay in its write state. `guardEach` runs the wireless guard before every command.
    template <typename Steps>
    int bracketedWrite(bool guardEach, Steps&& steps);

    // The start of a layout read: 0x01 (its answer not looked at), the device information into
    // `info` (left empty when it was not read), the block size set to N × 3, and the key table
    // (0x07) into `table`. The closing 0x02 is the caller's, after whatever it reads next.
    int readKeyTable(std::optional<DeviceInformation>& info, std::span<std::uint8_t> table);
    // The active on-board profile's number (1 byte at 0) and its settings block at number ×
    // `stride` (0x05 twice).
    int readActiveBlock(std::uint16_t stride, int& active, std::span<std::uint8_t> block);

    device::CommandChannel& channel_;
};

template <typename Steps>
int DeviceDriver::bracketedWrite(bool guardEach, Steps&& steps) {
    using device::result::kDone;
    if (guardEach && !reachable()) {
        return device::result::kUnreachable;
    }
    int result = channel_.beginWrite();
    if (result != kDone) {
        return result;
    }
    if (guardEach && !reachable()) {
        return device::result::kUnreachable;
    }
    result = steps();
    if (result != kDone) {
        channel_.endWrite();
        return result;
    }
    if (guardEach && !reachable()) {
        return device::result::kUnreachable;
    }
    return channel_.endWrite();
}

}  // namespace korvane::drivers
