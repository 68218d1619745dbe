// The mouse pad's command sequences: the device information and the on-board lighting block
// (drivers/lighting_block.h) read and written back. The pad has no keys and no receiver; its
// channel stays in the default mode (24-byte payloads).
#pragma once

#include "drivers/lighting_block.h"

namespace korvane::drivers {

namespace pad {
using lightblock::kBlockSize;
using lightblock::kFastestSpeed;
using lightblock::kReadSize;
using lightblock::kReadStride;
using lightblock::kSlowestSpeed;
using lightblock::kWriteStride;
namespace block = lightblock::block;
using PadSettingsBlock = lightblock::LightingBlock;
using lightblock::blockFromWire;
using lightblock::blockToWire;
}  // namespace pad

using PadOnboardRead = LightingBlockRead;

class PadDriver : public LightingBlockDriver {
  public:
    using LightingBlockDriver::LightingBlockDriver;

    // 0x01, 0x03, 0x02, each sent whatever the one before it answered; `out` takes the
    // information when 0x03 answered. The first failure's result; 0 with nothing sent while
    // the channel is closed.
    virtual int readDeviceInfo(DeviceInformation& out);
};

}  // namespace korvane::drivers
