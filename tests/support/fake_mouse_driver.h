// A mouse driver that sends nothing: it records each write and answers with the results a test
// queues (done when none is queued), and serves a fixed layout.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "drivers/mouse_driver.h"

namespace korvane::testing {

// Stands in for the real mouse driver. Each write is appended to `writes` before its result is
// chosen, so a test sees the write even when it answers with a queued failure. Layout and
// information reads return kDone with `info` and `keyTable`.
class FakeMouseDriver : public drivers::MouseDriver {
  public:
    using MouseDriver::MouseDriver;

    struct Write {
        std::string what;  // "settings", "keys", "macros", "recoil"
        int profile = 0;
        std::vector<std::uint8_t> bytes;
    };

    // The next writes answer with these results, in order.
    void queueResults(std::vector<int> results) {
        // Queued results add up across calls: queueing {a} and then {b} makes the next two writes
        // answer a and then b.
        results_.insert(results_.end(), results.begin(), results.end());
    }

    bool reachable() override { return reachable_; }
    // Follows reachable_, so clearing reachable_ makes the fake both unreachable and offline.
    bool online() override { return reachable_; }
    drivers::MouseLayoutRead readLayout() override {
        drivers::MouseLayoutRead read;
        read.result = device::result::kDone;
        read.info = info;
        read.keyTable = keyTable;
        return read;
    }
    int readDeviceInformation(drivers::DeviceInformation& out) override {
        out = info;
        return device::result::kDone;
    }
    int writeSettings(int profile, const drivers::mouse::MouseSettingsBlock& block) override {
        return record({"settings", profile, {block.begin(), block.end()}});
    }
    int writeKeyMatrix(int profile, const drivers::MouseKeyTable& copy,
                       const drivers::mouse::PositionMap& positions,
                       const std::vector<profile::KeyListEntry>& keyList, int macroCount,
                       drivers::DeviceInformation& out) override {
        out = info;
        const auto plan =
            drivers::mouse::planKeyMatrix(copy, info.keyCount(), positions, keyList, macroCount);
        // Records the planned table, not the inputs, so a test sees what planKeyMatrix builds from
        // info.keyCount() keys.
        return record({"keys", profile, plan.table});
    }
    int writeMacros(std::span<const std::uint8_t> image) override {
        // Macro and recoil writes carry no profile, so they are recorded under profile 0.
        return record({"macros", 0, {image.begin(), image.end()}});
    }
    int writeShootData(std::span<const std::uint8_t> image) override {
        return record({"recoil", 0, {image.begin(), image.end()}});
    }
    // Light frames are not recorded and do not use up a queued result.
    int streamLight(std::span<const std::uint8_t>) override { return device::result::kDone; }

    std::vector<Write> writes;
    // The simulator's factory mouse: 11 buttons, sensor 0x3325, step 50 from 50, 96 steps.
    drivers::DeviceInformation info = [] {
        drivers::DeviceInformation i;
        i.bytes[5] = 11;
        i.bytes[6] = 32;
        i.bytes[9] = 0x25;
        i.bytes[10] = 0x33;
        i.bytes[11] = 50;
        i.bytes[12] = 96;
        i.bytes[14] = 50;
        return i;
    }();
    drivers::MouseKeyTable keyTable{};
    bool reachable_ = true;

  private:
    // Pops results in queue order. Once the queue is empty, each write answers kDone:
    // queueResults({x}) followed by two writes gives x, then kDone.
    int record(Write write) {
        writes.push_back(std::move(write));
        if (results_.empty()) {
            return device::result::kDone;
        }
        const int result = results_.front();
        results_.pop_front();
        return result;
    }
    std::deque<int> results_;
};

}  // namespace korvane::testing
