/*
 * Implements the common device base: the identity row kept under identityMutex_, file paths
 * derived from the host's folders and the family, profile and light-group names, and the lighting
 * state (colour array, effect record, reactive area, audio words) kept under lightMutex_. Every
 * write result passes through noteWrite, which keeps one pending flag per WriteKind;
 * resendPendingWrites later sends the flagged blocks again. The mode lists are read by
 * LoadLightLists and kept under their own lock, so lightModeCode and lightModeForCode give -1
 * until they are read. setLedCount must size the colour array before the frame functions have LEDs
 * to fill.
 */
#include "devices/usb_device.h"

#include <system_error>

#include "keys/macro_files.h"
#include "keys/macro_image.h"
#include "lighting/light_stream.h"
#include "lighting/light_list_files.h"
#include "platform/files/json_document.h"
#include "platform/log/logger.h"

namespace korvane::devices {

// Text for the write-failure log; a value outside the listed kinds reads as "data".
std::string_view writeKindName(WriteKind kind) {
    switch (kind) {
        case WriteKind::Settings:
            return "settings";
        case WriteKind::KeyTable:
            return "key table";
        case WriteKind::Macros:
            return "macros";
        case WriteKind::Recoil:
            return "recoil patterns";
        case WriteKind::CustomLights:
            return "custom lights";
    }
    return "data";
}

// Members start in declaration order, so baseDriver_ (a private member declared after channel_) is
// built on a channel that already exists.
CKorvaneUSBDevice::CKorvaneUSBDevice(DeviceHost& host) : host_(host), channel_(&host.backend()) {}

// Closes the channel, so no open handle outlives the object.
CKorvaneUSBDevice::~CKorvaneUSBDevice() { channel_.closeAll(); }

// A negative count becomes 0 and leaves both arrays empty; e.g. 24 gives 24 default colours and 24
// zeroed 14-byte records, dropping whatever they held before.
void CKorvaneUSBDevice::setLedCount(int count) {
    ledCount_ = std::max(0, count);
    std::lock_guard lock(lightMutex_);
    colours_.assign(static_cast<size_t>(ledCount_), lighting::LedColour{});
    ledEffects_.assign(static_cast<size_t>(ledCount_), std::array<uint8_t, 14>{});
}

// Presence and path are cleared, so the stored row describes only the model and never a particular
// connection.
void CKorvaneUSBDevice::setSupportedDevice(const device::SupportedDevice& row) {
    std::lock_guard lock(identityMutex_);
    supported_ = row;
    supported_.present = 0;
    supported_.path.clear();
}

device::SupportedDevice CKorvaneUSBDevice::supportedDevice() const {
    std::lock_guard lock(identityMutex_);
    return supported_;
}

device::DeviceKind CKorvaneUSBDevice::kind() const {
    std::lock_guard lock(identityMutex_);
    return supported_.kind;
}

device::InterfaceRole CKorvaneUSBDevice::role() const {
    std::lock_guard lock(identityMutex_);
    return supported_.role;
}

std::filesystem::path CKorvaneUSBDevice::defaultDataFolder() const {
    return host_.paths().programFolder / "DefaultData";
}

// E.g. the family name "Mouse" gives programFolder/DefaultData/Mouse.Json.
std::filesystem::path CKorvaneUSBDevice::defaultDataFile() const {
    return defaultDataFolder() / (familyName_ + ".Json");
}

// A failed create is only logged and the path is still returned, so later reads and writes in it
// fail on their own; each profileFile or colourOptionsFile call goes through here.
std::filesystem::path CKorvaneUSBDevice::deviceDataFolder() const {
    std::filesystem::path folder = host_.paths().userFolder / familyName_;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        log::debugf("cannot create %s: %s", folder.c_str(), ec.message().c_str());
    }
    return folder;
}

std::filesystem::path CKorvaneUSBDevice::profileFile() const {
    return deviceDataFolder() / (profileFileName_ + ".Json");
}

std::filesystem::path CKorvaneUSBDevice::colourOptionsFile() const {
    return deviceDataFolder() / (lightGroup_ + ".config");
}

// The clock is poked whether ownership was taken or given up, so frame streaming can start or
// stop.
void CKorvaneUSBDevice::setLightingOwner(bool owner) {
    lightingOwner_.store(owner);
    if (owner && kind() == device::DeviceKind::Keyboard) {
        driver().takeLighting();
    }
    LightClock::shared().poke();
}

// For a device without a battery panel the flag stays set once marked.
void CKorvaneUSBDevice::clearDisplayPending() {
    if (batteryPanel_) {
        displayPending_.store(false);
    }
}

std::array<uint8_t, device::kDeviceInfoSize> CKorvaneUSBDevice::deviceInfo() const {
    std::lock_guard lock(infoMutex_);
    return deviceInfo_.bytes;
}

drivers::DeviceInformation CKorvaneUSBDevice::deviceInformation() const {
    std::lock_guard lock(infoMutex_);
    return deviceInfo_;
}

void CKorvaneUSBDevice::storeDeviceInformation(const drivers::DeviceInformation& info) {
    std::lock_guard lock(infoMutex_);
    deviceInfo_ = info;
}

// The kind's value indexes pending_, so it must be below kWriteKindCount.
bool CKorvaneUSBDevice::writePending(WriteKind kind) const {
    return pending_[static_cast<size_t>(kind)].load();
}

// Any result other than kDone marks the block pending; kDone clears it; the result is returned
// unchanged, so callers can wrap the driver call. E.g. kUnreachable marks and logs, but the page
// hears of it only while the channel is open.
int CKorvaneUSBDevice::noteWrite(WriteKind kind, int result) {
    const bool failed = result != device::result::kDone;
    pending_[static_cast<size_t>(kind)].store(failed);
    if (failed) {
        log::debugf("%s: %s not taken by the device: result %d (%s)", familyName_.c_str(),
                    std::string(writeKindName(kind)).c_str(), result, drivers::resultName(result));
        // Without a connected device there is nobody to tell: the change waits for it.
        if (view_ != nullptr && channel_.isOpen()) {
            view_->writeFailed(kind, result);
        }
    }
    return result;
}

void CKorvaneUSBDevice::RefreshPage() {
    if (view_ != nullptr) {
        view_->refresh();
    }
}

// Only Settings, Macros and KeyTable are sent again here, in that order; Settings uses the same
// arguments as ApplySelectedProfile.
void CKorvaneUSBDevice::resendPendingWrites() {
    if (!channel_.isOpen()) {
        return;
    }
    if (writePending(WriteKind::Settings)) {
        WriteDeviceSettings(0, 0, 1, host_.screenWidth(), host_.screenHeight());
    }
    if (writePending(WriteKind::Macros)) {
        UploadMacros(CollectUsedMacros());
    }
    if (writePending(WriteKind::KeyTable)) {
        WriteOwnKeys();
    }
}

// 1 only when the device is wireless and the driver reports it online; a wired device gets 0.
int CKorvaneUSBDevice::onlineThroughReceiver() {
    return isWireless() && driver().online() ? 1 : 0;
}

namespace {
// Lower-case ".json": the profile files are the folder's ".Json" files.
constexpr const char* kKeyMapFile = "keymap.json";
}  // namespace

// Any mismatch gives an empty vector rather than a partial map: e.g. keyCount 104 against a stored
// KeyCount of 87, a Positions length other than `positions`, or any entry that is not an int in
// 0..255.
std::vector<std::uint8_t> CKorvaneUSBDevice::rememberedKeyMap(int keyCount,
                                                              std::size_t positions) const {
    const Json::Value doc = files::ReadJsonDocument(deviceDataFolder() / kKeyMapFile);
    if (!doc.isObject() || !doc["KeyCount"].isInt() || doc["KeyCount"].asInt() != keyCount ||
        !doc["Positions"].isArray() || doc["Positions"].size() != positions) {
        return {};
    }
    std::vector<std::uint8_t> map;
    for (const Json::Value& v : doc["Positions"]) {
        if (!v.isInt() || v.asInt() < 0 || v.asInt() > 255) {
            return {};
        }
        map.push_back(static_cast<std::uint8_t>(v.asInt()));
    }
    return map;
}

// What rememberedKeyMap reads back needs the same keyCount and positions equal to map.size(); a
// failed write is only logged.
void CKorvaneUSBDevice::rememberKeyMap(int keyCount, std::span<const std::uint8_t> map) const {
    Json::Value doc(Json::objectValue);
    doc["KeyCount"] = keyCount;
    Json::Value& positions = doc["Positions"] = Json::Value(Json::arrayValue);
    for (const std::uint8_t k : map) {
        positions.append(k);
    }
    if (!files::WriteJsonDocument(deviceDataFolder() / kKeyMapFile, doc)) {
        log::debugf("%s: the key map could not be kept", familyName_.c_str());
    }
}

int CKorvaneUSBDevice::macroCount() const {
    return static_cast<int>(keys::readMacroList(deviceDataFolder()).size());
}

// The information is read again first so the capacity fits the connected device; after a failed
// read the last stored information's capacity is used.
int CKorvaneUSBDevice::uploadMacroImage(const std::vector<int>& macros) {
    if (channel_.isOpen()) {
        drivers::DeviceInformation info;
        if (driver().readDeviceInformation(info) == device::result::kDone) {
            storeDeviceInformation(info);
        }
    }
    // An empty list returns 0 before any image is built, and nothing is noted as written.
    if (macros.empty()) {
        return 0;
    }
    const keys::MacroImage image = keys::buildMacroImageFromFolder(
        deviceDataFolder(), macros, deviceInformation().macroCapacity());
    switch (image.status) {
        case keys::MacroImage::Status::Empty:
            return 0;
        // The image's overflow is returned as it stands, so callers can tell it apart from 0 and
        // -1.
        case keys::MacroImage::Status::DoesNotFit:
            return image.overflow;
        case keys::MacroImage::Status::TooLarge:
            return -1;
        case keys::MacroImage::Status::Built:
            break;
    }
    // Only a built image reaches the device, and only its outcome touches the Macros pending mark.
    const int result = noteWrite(WriteKind::Macros, driver().writeMacros(image.bytes));
    return result == device::result::kDone ? 0 : -1;
}

void CKorvaneUSBDevice::readPowerStatusToView() {
    // The wireless online test: through the receiver the device must answer.
    if (!channel_.isOpen() || channel_.busy() || (isWireless() && IsOnline() == 0)) {
        return;
    }
    drivers::PowerStatus status{};
    if (driver().readPowerStatus(status) != device::result::kDone) {
        return;
    }
    // Byte 3 is overwritten with the wired or wireless state before the view sees the status.
    status[3] = isWireless() ? 1 : 0;
    if (view_ != nullptr) {
        view_->showPowerStatus(status);
    }
}

// The reload comes first so the writes carry the new profile; the page is refreshed before the
// writes, so it shows the profile even when they fail. Each write runs whatever the others
// returned.
CKorvaneUSBDevice::ProfileApplied CKorvaneUSBDevice::ApplySelectedProfile() {
    ProfileApplied applied;
    ReloadProfile();
    RefreshPage();
    applied.settings =
        WriteDeviceSettings(0, 0, 1, host_.screenWidth(), host_.screenHeight());
    applied.macros = UploadMacros(CollectUsedMacros());
    applied.keys = WriteOwnKeys();
    return applied;
}

std::vector<lighting::LedColour> CKorvaneUSBDevice::colours() const {
    std::lock_guard lock(lightMutex_);
    return colours_;
}

lighting::EffectState CKorvaneUSBDevice::effectState() const {
    std::lock_guard lock(lightMutex_);
    return effect_;
}

lighting::ReactiveArea CKorvaneUSBDevice::reactiveArea() const {
    std::lock_guard lock(lightMutex_);
    return reactive_;
}

lighting::LightKind CKorvaneUSBDevice::lightKind() const {
    // A receiver's device is the device of its family.
    switch (device::familyOf(kind())) {
        case device::DeviceFamily::Keyboard: return lighting::LightKind::Keyboard;
        case device::DeviceFamily::Mouse: return lighting::LightKind::Mouse;
        case device::DeviceFamily::MousePad: return lighting::LightKind::MousePad;
        case device::DeviceFamily::Headset: return lighting::LightKind::Headset;
        case device::DeviceFamily::None: break;
    }
    return lighting::LightKind::Unknown;
}

// Words 3 and 4 come from the state as last stored, replacing what packing the fields gave.
lighting::LightWords CKorvaneUSBDevice::GetLightEffect() const {
    std::lock_guard lock(lightMutex_);
    lighting::LightEffect e;
    e.SelectItem = effect_.effect;
    e.Light = effect_.level;
    e.Speed = effect_.speed;
    e.Fx = effect_.direction;
    e.MultiColor = effect_.multiColour;
    e.Red = effect_.colour.red;
    e.Green = effect_.colour.green;
    e.Blue = effect_.colour.blue;
    lighting::LightWords words = lighting::packLightEffect(e);
    words.word3 = effect_.word3;
    words.word4 = effect_.word4;
    return words;
}

// Equals ledCount after setLedCount, as both come from the same resize.
int CKorvaneUSBDevice::zoneCount() const {
    std::lock_guard lock(lightMutex_);
    return static_cast<int>(colours_.size());
}

void CKorvaneUSBDevice::LoadLightLists() {
    // The reading starts from the current lists, so a missing or damaged file leaves its part as
    // it was; files are read without the lock and the result is swapped in under it.
    lighting::LightLists lists = lightLists();
    // Without a light group the custom-effect index is the fixed file in the device data folder;
    // with one, the group's ".config" file.
    const std::filesystem::path customIndex =
        lightGroup_.empty() ? deviceDataFolder() / lighting::kCustomEffectIndexFileName
                            : colourOptionsFile();
    lighting::readLightListFiles(defaultDataFolder() / lighting::kDefaultLightFileName,
                                        customIndex, lightListIndex_, lists);
    std::lock_guard lock(lightListsMutex_);
    lightLists_ = std::move(lists);
}

lighting::LightLists CKorvaneUSBDevice::lightLists() const {
    std::lock_guard lock(lightListsMutex_);
    return lightLists_;
}

// E.g. codes {0, 3, 5}: mode 2 gives 5, mode 3 or -1 gives -1.
int CKorvaneUSBDevice::lightModeCode(int mode) const {
    std::lock_guard lock(lightListsMutex_);
    if (mode < 0 || static_cast<size_t>(mode) >= lightLists_.modeCodes.size()) {
        return -1;
    }
    return lightLists_.modeCodes[static_cast<size_t>(mode)];
}

// With duplicate codes the lowest index wins; with {0, 3, 5}, code 3 gives 1.
int CKorvaneUSBDevice::lightModeForCode(int code) const {
    std::lock_guard lock(lightListsMutex_);
    const auto& codes = lightLists_.modeCodes;
    for (size_t i = 0; i < codes.size(); ++i) {
        if (codes[i] == code) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// A steady clock, so blink timing does not jump when the wall clock is set.
uint64_t CKorvaneUSBDevice::nowMs() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

// Each frame function fills colours_ while holding lightMutex_, so readers never see a half-filled
// frame; the result is passed back as an int.
int CKorvaneUSBDevice::FramePulseWheel() {
    std::lock_guard lock(lightMutex_);
    return static_cast<int>(lighting::framePulseWheel(effect_, colours_));
}

int CKorvaneUSBDevice::FramePulseBasic() {
    std::lock_guard lock(lightMutex_);
    return static_cast<int>(lighting::framePulseBasic(effect_, colours_));
}

int CKorvaneUSBDevice::FrameStatic() {
    std::lock_guard lock(lightMutex_);
    return static_cast<int>(lighting::frameStatic(effect_, colours_));
}

int CKorvaneUSBDevice::FrameWheel() {
    std::lock_guard lock(lightMutex_);
    return static_cast<int>(lighting::frameWheel(effect_, colours_));
}

int CKorvaneUSBDevice::FrameBlinkWheel() {
    std::lock_guard lock(lightMutex_);
    return static_cast<int>(lighting::frameBlinkWheel(effect_, colours_, nowMs()));
}

int CKorvaneUSBDevice::FrameBlinkBasic() {
    std::lock_guard lock(lightMutex_);
    return static_cast<int>(lighting::frameBlinkBasic(effect_, colours_, nowMs()));
}

int CKorvaneUSBDevice::FrameOff() {
    std::lock_guard lock(lightMutex_);
    return static_cast<int>(lighting::frameOff(colours_));
}

// Must test the same conditions as SendLightFrame's early return, or the preview and the clock
// will step for frames that are never sent.
bool CKorvaneUSBDevice::streamsFrames() const {
    return lightingOwner_.load() && !wireless_.load() && kind() != device::DeviceKind::Headset;
}

void CKorvaneUSBDevice::SendLightFrame() {
    // The headset takes its colours as output reports, never as light data.
    if (!lightingOwner_.load() || wireless_.load() || kind() == device::DeviceKind::Headset) {
        return;
    }
    // colours() copies the array under the lock, so the stream write runs without holding
    // lightMutex_.
    const lighting::LightStreamFrame bytes = lighting::buildLightStream(colours());
    streamFrame(bytes.data());
}

// streamPausedUntil_ starts at the clock's epoch, so the first frame goes out; a failed frame
// drops every frame for the next 200 ms.
void CKorvaneUSBDevice::streamFrame(std::span<const uint8_t> bytes) {
    const auto now = std::chrono::steady_clock::now();
    if (now < streamPausedUntil_) {
        return;
    }
    if (driver().streamLight(bytes) != device::result::kDone) {
        streamPausedUntil_ = now + std::chrono::milliseconds(200);
    }
}

// Negative indexes are ignored here; bounds beyond the array are left to setSyncColour.
void CKorvaneUSBDevice::SetSyncColour(int index, uint32_t packed) {
    if (index < 0) {
        return;
    }
    std::lock_guard lock(lightMutex_);
    lighting::setSyncColour(colours_, static_cast<size_t>(index), packed);
}

uint32_t CKorvaneUSBDevice::GetSyncColour(int index) const {
    if (index < 0) {
        return 0;
    }
    std::lock_guard lock(lightMutex_);
    return lighting::getSyncColour(colours_, static_cast<size_t>(index));
}

void CKorvaneUSBDevice::FadeLed(int index, int mode) {
    if (index < 0) {
        return;
    }
    std::lock_guard lock(lightMutex_);
    lighting::fadeLed(reactive_, static_cast<size_t>(index), mode);
}

void CKorvaneUSBDevice::LightFirstNine() {
    std::lock_guard lock(lightMutex_);
    lighting::lightFirstNine(reactive_);
}

// Any nonzero direction turns one way, zero the other.
void CKorvaneUSBDevice::RotateRing(int direction) {
    std::lock_guard lock(lightMutex_);
    lighting::rotateRing(reactive_, direction != 0);
}

void CKorvaneUSBDevice::ClearReactive() {
    std::lock_guard lock(lightMutex_);
    lighting::clearReactive(reactive_);
}

// The lock's scope ends before the poke, so the clock is never poked while lightMutex_ is held.
void CKorvaneUSBDevice::SetLightEffect(uint32_t word1, uint32_t word2, uint32_t word3, uint32_t word4) {
    {
        std::lock_guard lock(lightMutex_);
        lighting::applyLightWords(effect_, lighting::LightWords{word1, word2, word3, word4});
    }
    // A mode the computer drives may start streaming.
    LightClock::shared().poke();
}

void CKorvaneUSBDevice::SetAudioLight(uint32_t a, uint32_t b, uint32_t c) {
    std::lock_guard lock(lightMutex_);
    audioLight_ = {a, b, c};
}

std::array<uint32_t, 3> CKorvaneUSBDevice::GetAudioLight() const {
    std::lock_guard lock(lightMutex_);
    return audioLight_;
}

// When the files give no codes the list stays empty, so each later call reads the files again.
std::vector<int> CKorvaneUSBDevice::lightModeCodes() {
    if (lightLists().modeCodes.empty()) {
        LoadLightLists();
    }
    return lightLists().modeCodes;
}

}  // namespace korvane::devices
