/*
 * Drives a mouse: it loads the profile's lighting, key list and DPI stages, writes settings blocks
 * and key matrices through the driver, reads the on-board settings back into the profile and
 * reacts to the device's notifications. Each stage or report-rate change edits a copy of the
 * profile data, saves the profile, then sends the whole settings block. The preview runs on
 * LightPreview with callbacks into this object. Every frame method takes lightMutex_, and modes
 * past the device's own play the profile's custom step list.
 */
#include "devices/mouse_device.h"

#include <algorithm>
#include <string>

#include "keys/key_coding.h"
#include "keys/macro_files.h"
#include "keys/macro_image.h"
#include "keys/macro_numbers.h"
#include "lighting/light_tables.h"
#include "platform/log/logger.h"

namespace korvane::devices {

namespace {

using device::result::kDone;
namespace dm = drivers::mouse;

constexpr std::uint16_t kFlashCode = mouse::kFlashNotification;

// One frame of light mode `state.effect` into `colours` (the mode table of the preview).
void renderMode(lighting::EffectState& state, lighting::ReactiveArea& area,
                mouse::FadeLedsState& fade, std::span<lighting::LedColour> colours,
                uint64_t nowMs) {
    // Modes 0–8 have a renderer; any other value, 9 included, gives a dark frame. Only
    // customEffectStep calls it, for the state of the step playing.
    switch (state.effect) {
        case 0:
            mouse::frameWave(state, colours);
            break;
        case 1:
            lighting::frameWheel(state, colours);
            break;
        case 2:
            lighting::framePulseWheel(state, colours);
            break;
        case 3:
            lighting::frameStatic(state, colours);
            break;
        case 4:
            lighting::frameBlinkWheel(state, colours, nowMs);
            break;
        case 5:
            mouse::frameReactive(state, area, colours);
            break;
        case 6:
            mouse::frameFadeLeds(state, fade, area, colours);
            break;
        case 7:
            lighting::framePulseBasic(state, colours);
            break;
        case 8:
            lighting::frameBlinkBasic(state, colours, nowMs);
            break;
        default:
            lighting::frameOff(colours);
            break;
    }
}

}  // namespace

// A null driver is replaced by a MouseDriver over channel_.
CKorvaneMouseDevice::CKorvaneMouseDevice(DeviceHost& host,
                                         std::unique_ptr<drivers::MouseDriver> driver)
    : CKorvaneKeyedDevice(host),
      driver_(driver ? std::move(driver) : std::make_unique<drivers::MouseDriver>(channel_)) {
    // No button has a position until ReadDeviceLayout builds the map from the device's key table.
    positions_.fill(dm::kNoButton);
}

CKorvaneMouseDevice::~CKorvaneMouseDevice() {
    // The preview's callbacks capture this. Stopping first means no step runs while the members it
    // reads are being destroyed, since remove returns only after a running step ends.
    StopLightPreview();
}

void CKorvaneMouseDevice::setView(DeviceView* view) {
    CKorvaneUSBDevice::setView(view);
    // A view that is not a MouseView leaves mouseView_ null, and ReadDeviceLayout then shows
    // nothing.
    mouseView_ = dynamic_cast<MouseView*>(view);
}

// ---------------------------------------------------------------------------
// Profile

void CKorvaneMouseDevice::applyProfile() {
    profile_.ReadLightInfo();
    keyList_ = profile_.ReadKeyList();
    profile_.ReadDPIStages();
    profile_.ReadSystemStages();
    profile_.ReadCorrectInfo();
    profile_.ReadCustomEffectIndex();
    // The steps are read before lightMutex_ is taken, so no profile reading happens under the lock
    // that the preview steps wait on.
    std::vector<profile::LedEffectStep> steps = profile_.ReadCustomEffectSteps();
    const lighting::LightWords words = lighting::packLightEffect(profile_.lightEffect());
    CKorvaneUSBDevice::SetLightEffect(words.word1, words.word2, words.word3, words.word4);
    std::lock_guard lock(lightMutex_);
    customSteps_ = std::move(steps);
    // The player is reset together with the list it indexes.
    customPlayer_.reset();
}

int CKorvaneMouseDevice::LoadProfile() {
    applyProfile();
    RefreshPage();
    // Always reports 1; applyProfile has no failure result.
    return 1;
}

// ---------------------------------------------------------------------------
// Changes

dm::SensitivityScale CKorvaneMouseDevice::sensitivityScale() const {
    const auto info = deviceInfo();
    return dm::SensitivityScale::fromDeviceInfo(info);
}

std::vector<profile::DpiStage> CKorvaneMouseDevice::stagesFor(int stage) const {
    std::vector<profile::DpiStage> stages = profile_.dpiStages();
    // Pads the copy with default stages so that index `stage` exists: two stored stages and stage
    // 4 give five.
    if (stages.size() < static_cast<std::size_t>(stage) + 1) {
        stages.resize(static_cast<std::size_t>(stage) + 1);
    }
    return stages;
}

int CKorvaneMouseDevice::writeOwnSettings() {
    // Profile 0, first byte 0, third byte 1 and the host's screen size, as the stage and
    // report-rate changes send them.
    return WriteDeviceSettings(0, 0, 1, host_.screenWidth(), host_.screenHeight());
}

// The profile is saved before the device write, so the stored values stay even when that write
// fails; the result is the device write's.
int CKorvaneMouseDevice::storeStages(const std::vector<profile::DpiStage>& stages) {
    profile_.WriteDPIStages(stages);
    profile_.SaveProfile();
    return writeOwnSettings();
}

int CKorvaneMouseDevice::SetStageIndex(int stage, int index) {
    if (stage < 0 || stage >= mouse::kStageCount) {
        return device::result::kWriteFailed;
    }
    std::vector<profile::DpiStage> stages = stagesFor(stage);
    // The value is clamped to 16 bits: 70000 stores 65535 and −5 stores 0.
    stages[static_cast<std::size_t>(stage)].StageDPIX =
        static_cast<uint16_t>(std::clamp(index, 0, 0xFFFF));
    return storeStages(stages);
}

int CKorvaneMouseDevice::SetStageEnabled(int stage, bool on) {
    if (stage < 0 || stage >= mouse::kStageCount) {
        return device::result::kWriteFailed;
    }
    std::vector<profile::DpiStage> stages = stagesFor(stage);
    stages[static_cast<std::size_t>(stage)].StageActive = on ? 1 : 0;
    return storeStages(stages);
}

int CKorvaneMouseDevice::SelectStage(int stage, std::span<const std::optional<int>> positions) {
    if (stage < 0 || stage >= mouse::kStageCount) {
        return device::result::kWriteFailed;
    }
    profile_.WriteDPIStageActive(stage);
    std::vector<profile::DpiStage> stages = stagesFor(stage);
    // Entries past the stage list are ignored, and an empty entry keeps that stage's stored value.
    for (std::size_t i = 0; i < stages.size() && i < positions.size(); ++i) {
        if (positions[i]) {
            stages[i].StageDPIX = static_cast<uint16_t>(std::clamp(*positions[i], 0, 0xFFFF));
        }
    }
    return storeStages(stages);
}

int CKorvaneMouseDevice::SetStageColour(int stage, lighting::Rgb colour) {
    if (stage < 0 || stage >= mouse::kStageCount) {
        return device::result::kWriteFailed;
    }
    std::vector<profile::DpiStage> stages = stagesFor(stage);
    profile::DpiStage& s = stages[static_cast<std::size_t>(stage)];
    s.StageColorR = colour.red;
    s.StageColorG = colour.green;
    s.StageColorB = colour.blue;
    return storeStages(stages);
}

int CKorvaneMouseDevice::SetReportRate(int rate) {
    if (rate < 0 || rate >= mouse::kReportRateCount) {
        // An unknown rate is stored as rate 0, not refused.
        rate = 0;
    }
    // The system words are unpacked, changed in one field and packed again, so the other pointer
    // settings keep their values.
    profile::MouseSystemStages s = profile::unpackMouseSystemStages(profile_.systemWords());
    s.ReportRate = static_cast<uint16_t>(rate);
    profile_.WriteSystemStages(profile::packMouseSystemStages(s));
    profile_.SaveProfile();
    return writeOwnSettings();
}

void CKorvaneMouseDevice::SetPointerSettings(const profile::MouseSystemStages& settings) {
    // Unlike SetReportRate, this only stores and saves; nothing is sent to the device here.
    profile_.WriteSystemStages(profile::packMouseSystemStages(settings));
    profile_.SaveProfile();
}

profile::MouseSystemStages CKorvaneMouseDevice::pointerSettings() const {
    return profile::unpackMouseSystemStages(profile_.systemWords());
}

// ---------------------------------------------------------------------------
// Device

int CKorvaneMouseDevice::IsOnline() {
    return onlineThroughReceiver();
}

int CKorvaneMouseDevice::ReadDeviceLayout() {
    const drivers::MouseLayoutRead read = driver_->readLayout();
    // The device information is kept even when the key table could not be read; the key table and
    // position map change only when both came back.
    if (read.info) {
        storeDeviceInformation(*read.info);
    }
    if (!read.keyTable || !read.info) {
        return read.result;
    }
    keyTable_ = *read.keyTable;
    positions_ = dm::buildPositionMap(keyTable_, read.info->keyCount());
    if (mouseView_ != nullptr) {
        mouseView_->showLayout(dm::SensitivityScale::fromDeviceInfo(read.info->bytes));
    }
    return read.result;
}

int CKorvaneMouseDevice::ReadOnboardSettings() {
    if (channel_.isOpen()) {
        drivers::MouseOnboardRead read;
        if (driver_->readOnboardSettings(read) != kDone) {
            return 0;
        }
        // The active on-board profile is stamped into the block's first byte, where
        // applyProfileNotification keeps it current.
        read.block[dm::block::kFirstByte] = static_cast<uint8_t>(read.activeProfile);
        settingsBlock_ = read.block;
        onboardProfile_ = read.activeProfile;
        blockRead_ = true;
    } else if (!blockRead_) {
        // Nothing read yet: an empty block would wipe the profile's lighting.
        return 0;
    }
    setSyncActive(false);
    settingsBlock_[dm::block::kCleared] = 0;
    // lightModeForCode needs the mode codes of the light lists, so they are loaded on first use.
    if (lightLists().modeCodes.empty()) {
        LoadLightLists();
    }
    const lighting::LightEffect light =
        dm::lightingFromBlock(settingsBlock_, profile_.lightEffect(),
                              [this](int code) { return lightModeForCode(code); });
    // The lighting decoded from the block goes to the base class and into the profile, together
    // with the block's active stage, and is then saved. The result is the on-board profile number.
    const lighting::LightWords words = lighting::packLightEffect(light);
    CKorvaneUSBDevice::SetLightEffect(words.word1, words.word2, words.word3, words.word4);
    profile_.WriteDPIStageActive(settingsBlock_[dm::block::kActiveStage]);
    profile_.WriteLightInfo(words);
    profile_.SaveProfile();
    return onboardProfile_;
}

int CKorvaneMouseDevice::WriteDeviceSettings(int profileNumber, int firstByte, int thirdByte,
                                             int width, int height) {
    dm::MouseSettingsInput in;
    in.firstByte = static_cast<uint8_t>(firstByte);
    in.light = profile_.lightEffect();
    in.modeCode = [this](int mode) { return lightModeCode(mode); };
    in.reportRate = static_cast<uint8_t>(pointerSettings().ReportRate);
    in.activeStage = static_cast<uint8_t>(profile_.activeStage());
    in.stages = profile_.dpiStages();
    in.thirdByte = static_cast<uint8_t>(thirdByte);
    in.width = static_cast<uint16_t>(width);
    in.height = static_cast<uint16_t>(height);
    in.corrections = profile_.correctInfo();
    const int result = driver_->writeSettings(profileNumber, dm::buildMouseSettingsBlock(in));
    // A refused bank means the device has no such on-board profile: it is logged and answered with
    // 0, without going through noteWrite.
    if (result == device::result::kBankRefused) {
        log::debugf("mouse settings: no on-board profile %d", profileNumber);
        return 0;
    }
    return asReturned(noteWrite(WriteKind::Settings, result));
}

int CKorvaneMouseDevice::WriteKeyMatrix(int profileNumber) {
    return WriteKeyMatrix(profileNumber, keyList_);
}

int CKorvaneMouseDevice::WriteOwnKeys() {
    return WriteKeyMatrix(0, keyList_);
}

int CKorvaneMouseDevice::WriteKeyMatrix(int profileNumber,
                                        const std::vector<profile::KeyListEntry>& list) {
    const int macros = macroCount();
    drivers::DeviceInformation info = deviceInformation();
    const int result =
        driver_->writeKeyMatrix(profileNumber, keyTable_, positions_, list, macros, info);
    // The information copy handed to the driver is stored back whether or not the write succeeded.
    storeDeviceInformation(info);
    // Unlike a settings write, a refused bank is returned as it is.
    if (result == device::result::kBankRefused) {
        return result;
    }
    return asReturned(noteWrite(WriteKind::KeyTable, result));
}

std::vector<int> CKorvaneMouseDevice::CollectUsedMacros() {
    // Plans the key matrix that a write would send and keeps only its macro numbers; nothing is
    // written. The key count is byte 5 of the device information.
    const int keys = deviceInfo()[5];
    return dm::planKeyMatrix(keyTable_, keys, positions_, keyList_, macroCount()).usedMacros;
}

int CKorvaneMouseDevice::UploadMacros(const std::vector<int>& macros) {
    return uploadMacroImage(macros);
}

int CKorvaneMouseDevice::UploadShootData() {
    const keys::MacroImage image = keys::buildRecoilImage(deviceDataFolder());
    if (image.status != keys::MacroImage::Status::Built) {
        // Returns −1 whenever the recoil image was not built; the driver is not called then.
        return -1;
    }
    return asReturned(noteWrite(WriteKind::Recoil, driver_->writeShootData(image.bytes)));
}

void CKorvaneMouseDevice::ReadPowerStatus() {
    readPowerStatusToView();
}

void CKorvaneMouseDevice::OnConnected() {
    const bool layoutRead = ReadDeviceLayout() == device::result::kDone;
    // The layout is read before the profile reload, and the reloaded key list is what places
    // reassigned buttons below.
    ReloadProfile();
    if (layoutRead) {
        // The key table may report reassigned buttons by their new codes: the map of the last
        // connection and the profile's key list place them again.
        const int keys = deviceInformation().keyCount();
        const std::vector<uint8_t> remembered = rememberedKeyMap(keys, dm::kKeyPositionCount);
        positions_ = dm::resolvePositionMap(keyTable_, keys, remembered, keyList_, macroCount());
        // The resolved map is stored only when it differs from the remembered one.
        if (!std::equal(remembered.begin(), remembered.end(), positions_.begin(), positions_.end())) {
            rememberKeyMap(keys, positions_);
        }
    }
    RefreshPage();
    if (previewEnabled_) {
        StopLightPreview();
        // The preview idles by itself while the channel is closed, while sync lighting is active
        // or while previewWanted is false.
        preview_.start(LightPreview::Family{
            [this] { return channel_.isOpen(); }, [this] { return syncActive(); },
            [this] { return previewStepTicks(); }, [this] { previewStep(); },
            "MS灯光线程设定退出", [this] { return previewWanted(); }});
    }
    // Pending writes are resent only after layout, profile and preview are set up; the connection
    // is marked as read last.
    resendPendingWrites();
    setConnectionRead(true);
}

void CKorvaneMouseDevice::OnResync() {
    ReadOnboardSettings();
    RefreshPage();
}

void CKorvaneMouseDevice::HandleNotification(uint16_t code, device::DeviceKind from) {
    if (code == mouse::kResyncNotification) {
        log::debug("接收到自动添加设备的同步信息要求");
        // A resync request goes to the view when one is attached; otherwise the settings are read
        // at once.
        if (view_ != nullptr) {
            view_->resyncRequested();
        } else {
            OnResync();
        }
        return;
    }
    if (code == kFlashCode) {
        // Flash notifications count only when they come from a mouse.
        if (from == device::DeviceKind::Mouse) {
            std::lock_guard lock(lightMutex_);
            mouse::flashFadeLeds(effect_, fade_, reactive_, colours_.size(), random_);
        }
        return;
    }
    // Codes at or below the resync code, and any code while the channel is closed, are ignored.
    if (code <= mouse::kResyncNotification || !channel_.isOpen()) {
        return;
    }
    // The high byte is the kind and the low nibble is the on-board profile; for a stage
    // notification the high nibble of the low byte is the stage, so low byte 0x32 gives profile 2,
    // stage 3.
    const int high = code >> 8;
    const int low = code & 0xFF;
    if (high == mouse::kProfileNotification) {
        applyProfileNotification(low & 0x0F, std::nullopt);
    } else if (high == mouse::kProfileStageNotification) {
        applyProfileNotification(low & 0x0F, low >> 4);
    }
}

void CKorvaneMouseDevice::applyProfileNotification(int onboardProfile, std::optional<int> stage) {
    onboardProfile_ = onboardProfile;
    // The cached block is kept in step, so a later ReadOnboardSettings with the channel closed
    // works from this profile.
    settingsBlock_[dm::block::kFirstByte] = static_cast<uint8_t>(onboardProfile);
    if (stage) {
        profile_.WriteDPIStageActive(*stage);
        profile_.SaveProfile();
    }
    RefreshPage();
}

// ---------------------------------------------------------------------------
// Lighting

int CKorvaneMouseDevice::FrameWave() {
    // Each frame method holds lightMutex_ while it renders and returns the renderer's result.
    std::lock_guard lock(lightMutex_);
    return static_cast<int>(mouse::frameWave(effect_, colours_));
}

int CKorvaneMouseDevice::FrameReactive() {
    std::lock_guard lock(lightMutex_);
    return static_cast<int>(mouse::frameReactive(effect_, reactive_, colours_));
}

int CKorvaneMouseDevice::FrameFadeLeds() {
    std::lock_guard lock(lightMutex_);
    return static_cast<int>(mouse::frameFadeLeds(effect_, fade_, reactive_, colours_));
}

ThreadStop CKorvaneMouseDevice::StopLightPreview() {
    return preview_.stop(mouse::kThreadStopBound);
}

unsigned CKorvaneMouseDevice::previewStepTicks() const {
    std::lock_guard lock(lightMutex_);
    uint8_t speed = effect_.speed;
    // In step-list modes the speed of the step playing is used. The index is clamped to the last
    // step, and an empty list falls back to the effect's speed.
    if (effect_.effect > dm::kLastDeviceLightMode && !customSteps_.empty()) {
        speed = customSteps_[std::min(customPlayer_.step, customSteps_.size() - 1)].LEDSpeed;
    }
    return lighting::stepTicksForSpeed(speed);
}

void CKorvaneMouseDevice::previewStep() {
    uint8_t mode = 0;
    {
        // Only the mode is read under the lock, because the Frame methods take lightMutex_
        // themselves.
        std::lock_guard lock(lightMutex_);
        mode = effect_.effect;
    }
    switch (mode) {
        case 0:
            FrameWave();
            break;
        case 1:
            FrameWheel();
            break;
        case 2:
            FramePulseWheel();
            break;
        case 3:
            FrameStatic();
            break;
        case 4:
            FrameBlinkWheel();
            break;
        case 5:
            FrameReactive();
            break;
        case 6:
            FrameFadeLeds();
            break;
        case 7:
            FramePulseBasic();
            break;
        case 8:
            FrameBlinkBasic();
            break;
        case 9:
            FrameOff();
            break;
        default:
            customEffectStep();
            break;
    }
}

void CKorvaneMouseDevice::customEffectStep() {
    std::lock_guard lock(lightMutex_);
    if (customSteps_.empty()) {
        lighting::frameOff(colours_);
        return;
    }
    // The same millisecond time picks the step and drives its blink frames.
    const uint64_t now = nowMs();
    // The step's settings go into customState_, so effect_ is left untouched.
    applyStep(customState_, *customPlayer_.advance(customSteps_, now));
    renderMode(customState_, reactive_, fade_, colours_, now);
}

}  // namespace korvane::devices
