#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <json/value.h>

#include "sim/bus.h"
#include "sim/device_models.h"
#include "sim/fault_plan.h"
#include "sim/firmware.h"
#include "sim/usb_device.h"

// The simulated devices of one test or demo session, by bus name. A bus name
// names one USB device; the model name itself ("mouse", "mouse-receiver",
// "keyboard", "keyboard-receiver", "pad", "headset") is the default bus name.
// USB devices that share a physical device share its firmware: a receiver
// "<model><suffix>" reaches the device "<device><suffix>", so "mouse-receiver"
// drives "mouse" and "mouse-receiver-2" drives "mouse-2". Every other bus
// name is a physical device of its own. Devices and firmware live as long as
// the simulator; unplugging keeps their memory. Thread-safe.
namespace korvane::sim {

class Simulator {
  public:
    // The bus must outlive the simulator.
    // The six default devices exist from the start, unplugged.
    explicit Simulator(std::shared_ptr<Bus> bus);
    // Unplugs every device still on the bus.
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    static std::vector<std::string> modelNames();

    // Creates the USB device `busName` (default: the model name) without
    // plugging it. False when the name is taken by another model, or its
    // physical device is of another kind.
    bool add(const std::string& model, const std::string& busName = {});
    // Plugs a device in, adding it first when needed: plug("mouse"),
    // plug("mouse", "mouse-2"); plug(busName) plugs a device added before.
    // False when it is plugged already, cannot be added, or the bus refuses it.
    bool plug(const std::string& modelOrBusName, const std::string& busName = {});
    bool unplug(const std::string& busName);
    bool isPlugged(const std::string& busName) const;

    // Receivers only; false for unknown names and other devices.
    bool link(const std::string& busName, bool on);
    bool notify(const std::string& busName, uint16_t code);
    bool setLatency(const std::string& busName, std::chrono::microseconds latency);
    // Throws std::out_of_range for an unknown bus name.
    FaultPlan& faults(const std::string& busName);

    // Configuration of a physical device (by any of its bus names or its
    // firmware name). Reconfiguring resets the memory to factory state and
    // is refused while one of its USB devices is plugged in.
    bool configure(const std::string& name, const FirmwareConfig& config);
    FirmwareConfig config(const std::string& name) const;

    // The firmware behind a bus name or firmware name (nullptr if unknown):
    // memory regions and state for tests.
    std::shared_ptr<Firmware> firmware(const std::string& name) const;
    std::shared_ptr<UsbDevice> device(const std::string& busName) const;
    // The firmware name a bus name uses ("" if unknown).
    std::string firmwareName(const std::string& busName) const;

    // {"firmware": {name: firmware state and memory}, "devices": {bus name: ...}}
    Json::Value dump() const;
    // Writes dump() atomically (temporary file, then rename); `audio`, unless null, goes in as
    // "audio" (the simulated sound card beside the devices).
    bool writeToFile(const std::filesystem::path& path, const Json::Value& audio = Json::Value()) const;

    // The simulated devices' memory between two runs (docs/simulator.md,
    // "Saved state"): {"format": kStateFormat, "version": kStateVersion,
    // "firmware": {firmware name: Firmware::savedState()}}. Counters, faults,
    // links, latencies and which devices are plugged are not part of it.
    static constexpr const char* kStateFormat = "korvane-simulator-state";
    static constexpr int kStateVersion = 1;
    static constexpr size_t kMaxStateFileSize = size_t{16} << 20;
    Json::Value state() const;
    // Takes every firmware of a state document: an existing firmware of that
    // name takes the saved configuration, memory and lasting state; a name
    // not known yet becomes a firmware of the saved kind, used by a device
    // added later under a bus name that leads to it. Firmware the document
    // does not name stay as they are. All or nothing: false, with the reason
    // in `error` (naming the firmware at fault), and nothing changed when the
    // document is not a state document, a firmware does not fit (another
    // kind, sizes that do not match its configuration), or a USB device of a
    // firmware it names is plugged in. Load before plugging.
    bool restoreState(const Json::Value& state, std::string* error);
    // What else the program simulates beside the devices (the headset's sound card), kept in
    // the state document as "extra" as it is given; restoreState takes it back.
    void setExtraState(Json::Value extra);
    Json::Value extraState() const;
    // Writes state() atomically (temporary file, flush, rename).
    bool saveState(const std::filesystem::path& path, std::string* error = nullptr) const;
    // restoreState from a file. A missing file is a fresh state: true, nothing
    // changed. A file that cannot be read, is larger than kMaxStateFileSize,
    // is not JSON or not a state document gives false with the reason in
    // `error`, and nothing changes.
    bool loadState(const std::filesystem::path& path, std::string* error);

  private:
    Json::Value extra_;  // guarded by mutex_
    struct Entry {
        Model model;
        std::string firmwareName;
        std::shared_ptr<UsbDevice> device;
    };

    // Under mutex_.
    Entry* find(const std::string& busName);
    const Entry* find(const std::string& busName) const;
    Entry* addLocked(Model model, const std::string& busName);
    std::shared_ptr<Firmware> firmwareLocked(const std::string& name) const;

    const std::shared_ptr<Bus> bus_;
    std::mutex plugMutex_;      // serialises plug and unplug (taken before mutex_)
    mutable std::mutex mutex_;  // guards the maps
    std::map<std::string, Entry> devices_;
    std::map<std::string, std::shared_ptr<Firmware>> firmware_;
};

}  // namespace korvane::sim
