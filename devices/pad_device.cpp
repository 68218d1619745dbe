/*
 * Implements the lit pad's device object: profile lighting goes into the lighting state and the
 * on-board block, the block is read from and written to the pad through its driver, connection and
 * resync follow a fixed order of reads, and a preview thread draws frames. `lightMutex_` is shared
 * by the driving thread and the preview thread; it guards `effect_`, `colours_`, `frameCounter_`
 * and the custom-effect steps, player and state. `OnConnected` reads the device information, then
 * the on-board block, then the profile, resends unsent writes, refreshes the page and only then
 * starts the preview. Built-in modes draw directly; any other mode plays the custom steps.
 */
#include "devices/pad_device.h"

#include <algorithm>

#include "devices/pad_frames.h"
#include "lighting/light_tables.h"
#include "platform/log/logger.h"

namespace korvane::devices {

namespace {

using device::result::kDone;
namespace dp = drivers::pad;

// One frame of mode `state.effect` (the pad's mode table); `frameCounter` paces the ring of
// the reactive and fade frames. A mode outside the table is dark.
void renderMode(lighting::EffectState& state, lighting::ReactiveArea& area,
                std::uint32_t& frameCounter, std::span<lighting::LedColour> colours,
                std::uint64_t nowMs) {
    // Used only by the custom effect, to draw each step in its own mode. `kOffMode` and any
    // unknown mode fall to the default and go dark.
    switch (state.effect) {
        case pad::kWaveMode: devices::pad::frameWave(state, colours); break;
        case pad::kWheelMode: lighting::frameWheel(state, colours); break;
        case pad::kPulseWheelMode: lighting::framePulseWheel(state, colours); break;
        case pad::kStaticMode: lighting::frameStatic(state, colours); break;
        case pad::kBlinkWheelMode: lighting::frameBlinkWheel(state, colours, nowMs); break;
        case pad::kFadeMode: devices::pad::frameFade(state, area, frameCounter, colours); break;
        case pad::kReactiveMode:
            devices::pad::frameReactive(state, area, frameCounter, colours);
            break;
        default: lighting::frameOff(colours); break;
    }
}

// True for every mode outside the eight built-in ones. Modes 5 or 9, for example, count as custom,
// so their speed comes from the current custom step.
bool customMode(int mode) {
    switch (mode) {
        case pad::kWaveMode:
        case pad::kWheelMode:
        case pad::kPulseWheelMode:
        case pad::kStaticMode:
        case pad::kBlinkWheelMode:
        case pad::kFadeMode:
        case pad::kReactiveMode:
        case pad::kOffMode:
            return false;
        default:
            return true;
    }
}

}  // namespace

// `channel_` belongs to the base, which is constructed before `driver_`, so the default driver is
// built on an existing channel.
CKorvaneMousePadDevice::CKorvaneMousePadDevice(DeviceHost& host,
                                               std::unique_ptr<drivers::PadDriver> driver)
    : CKorvaneProfiledDevice(host),
      driver_(driver ? std::move(driver) : std::make_unique<drivers::PadDriver>(channel_)) {}

CKorvaneMousePadDevice::~CKorvaneMousePadDevice() {
    StopLightPreview();
}

void CKorvaneMousePadDevice::setView(DeviceView* view) {
    CKorvaneUSBDevice::setView(view);
    // Null when the view does not implement `PadView`; `OnResync` checks this before reporting the
    // on-board profile.
    padView_ = dynamic_cast<PadView*>(view);
}

// ---------------------------------------------------------------------------
// Profile

void CKorvaneMousePadDevice::applyProfile() {
    const lighting::LightEffect light = profile_.ReadLightInfo();
    profile_.ReadCustomEffectIndex();
    // The steps are read before the lock is taken, so profile reads never hold the light mutex.
    std::vector<profile::LedEffectStep> steps = profile_.ReadCustomEffectSteps();
    // The direction goes too: without it a wave turned in the panel would turn only on screen.
    drivers::lightblock::lightingIntoBlock(block_, light);
    const lighting::LightWords words = lighting::packLightEffect(light);
    CKorvaneUSBDevice::SetLightEffect(words.word1, words.word2, words.word3, words.word4);
    std::lock_guard lock(lightMutex_);
    customSteps_ = std::move(steps);
    // Restarts the player so it does not keep a step index that belonged to the old list.
    customPlayer_.reset();
}

int CKorvaneMousePadDevice::LoadProfile() {
    applyProfile();
    RefreshPage();
    return 1;
}

// ---------------------------------------------------------------------------
// Device

int CKorvaneMousePadDevice::ReadDeviceInfo() {
    drivers::DeviceInformation info;
    const int result = driver_->readDeviceInfo(info);
    // The information is also kept when a later step failed but the read already filled `info`
    // with something other than the default.
    if (result == kDone || info != drivers::DeviceInformation{}) {
        storeDeviceInformation(info);
    }
    return result;
}

int CKorvaneMousePadDevice::ReadOnboardSettings() {
    // With the channel closed, the old block and active profile stay as they were.
    if (channel_.isOpen()) {
        drivers::PadOnboardRead read;
        const int result = driver_->readOnboardSettings(lightModeCodes(), read);
        if (result == kDone) {
            block_ = read.block;
            onboardProfile_ = read.activeProfile;
        } else {
            log::debugf("pad: the on-board settings were not read: result %d (%s)", result,
                        drivers::resultName(result));
        }
    }
    // Runs whether or not the read happened, so the pad always leaves synchronised lighting here.
    setSyncActive(false);
    return onboardProfile_;
}

int CKorvaneMousePadDevice::WriteSettingsBlock(int profileNumber) {
    const int result = driver_->writeSettings(profileNumber, block_, lightModeCodes());
    // A missing on-board profile returns before `noteWrite`, so it is not recorded as a settings
    // write.
    if (result == device::result::kBankRefused) {
        log::debugf("pad settings: no on-board profile %d", profileNumber);
        return result;
    }
    return noteWrite(WriteKind::Settings, result);
}

// The block is the whole payload; the size and byte arguments of the common interface have no use
// here.
int CKorvaneMousePadDevice::WriteDeviceSettings(int profileNumber, int /*firstByte*/,
                                                int /*thirdByte*/, int /*width*/,
                                                int /*height*/) {
    return WriteSettingsBlock(profileNumber);
}

void CKorvaneMousePadDevice::ReadPowerStatus() {
    readPowerStatusToView();
}

// ---------------------------------------------------------------------------
// Connection

void CKorvaneMousePadDevice::OnConnected() {
    ReadDeviceInfo();
    // The block is read for the pad's own bytes (9–20), which every write sends back; the
    // profile's lighting then takes bytes 1–8, as the profile decides on connection.
    ReadOnboardSettings();
    // Must follow the on-board read, so that the profile's lighting overwrites bytes 1–8 of a
    // block that already holds the pad's own bytes.
    ReloadProfile();
    resendPendingWrites();
    RefreshPage();
    if (previewEnabled_) {
        // Any earlier preview thread is stopped first, so a reconnection runs only one.
        StopLightPreview();
        {
            std::lock_guard lock(lightMutex_);
            // The fade and reactive ring starts from zero on each connection.
            frameCounter_ = 0;
        }
        preview_.start(LightPreview::Family{
            [this] { return channel_.isOpen(); }, [this] { return syncActive(); },
            [this] { return PreviewStepTicks(); }, [this] { PreviewStep(); },
            "MS灯光线程设定退出", [this] { return previewWanted(); }});
    }
    setConnectionRead(true);
}

void CKorvaneMousePadDevice::OnResync() {
    // Taken before the read: with a closed channel `block_` is stale, so the profile is left
    // untouched.
    const bool open = channel_.isOpen();
    const int active = ReadOnboardSettings();
    if (open) {
        // The pad asked to be read because its own lighting changed: the page and the profile
        // follow it, as they do for the mouse and the keyboard.
        const lighting::LightEffect light = drivers::lightblock::lightingFromBlock(block_, profile_.lightEffect());
        const lighting::LightWords words = lighting::packLightEffect(light);
        CKorvaneUSBDevice::SetLightEffect(words.word1, words.word2, words.word3, words.word4);
        profile_.WriteLightInfo(words);
        profile_.SaveProfile();
    }
    RefreshPage();
    if (padView_ != nullptr) {
        padView_->showOnboardProfile(active);
    }
}

void CKorvaneMousePadDevice::HandleNotification(uint16_t code, device::DeviceKind /*from*/) {
    if (code != pad::kResyncNotification) {
        return;
    }
    log::debug("接收到自动添加设备的同步信息要求");
    // With a page, the resync runs through the page; the command-line tool, which has no view,
    // resyncs at once.
    if (view_ != nullptr) {
        view_->resyncRequested();
    } else {
        OnResync();
    }
}

// ---------------------------------------------------------------------------
// Lighting preview

unsigned CKorvaneMousePadDevice::PreviewStepTicks() const {
    std::lock_guard lock(lightMutex_);
    std::uint8_t speed = effect_.speed;
    // An empty step list keeps `effect_.speed`. The step index is clamped to the last entry: with
    // 3 steps and step 5, entry 2's speed is used.
    if (customMode(effect_.effect) && !customSteps_.empty()) {
        speed = customSteps_[std::min(customPlayer_.step, customSteps_.size() - 1)].LEDSpeed;
    }
    return lighting::stepTicksForSpeed(speed);
}

void CKorvaneMousePadDevice::PreviewStep() {
    std::uint8_t mode = 0;
    {
        // The lock is held only to read the mode, because each `Frame…` call below takes the light
        // mutex itself.
        std::lock_guard lock(lightMutex_);
        mode = effect_.effect;
    }
    switch (mode) {
        case pad::kWaveMode: FrameWave(); break;
        case pad::kWheelMode: FrameWheel(); break;
        case pad::kPulseWheelMode: FramePulseWheel(); break;
        case pad::kStaticMode: FrameStatic(); break;
        case pad::kBlinkWheelMode: FrameBlinkWheel(); break;
        case pad::kFadeMode: FrameFade(); break;
        case pad::kReactiveMode: FrameReactive(); break;
        case pad::kOffMode: FrameOff(); break;
        default: customEffectStep(); break;
    }
}

int CKorvaneMousePadDevice::FrameWave() {
    std::lock_guard lock(lightMutex_);
    return static_cast<int>(devices::pad::frameWave(effect_, colours_));
}

int CKorvaneMousePadDevice::FrameReactive() {
    std::lock_guard lock(lightMutex_);
    return static_cast<int>(devices::pad::frameReactive(effect_, reactive_, frameCounter_, colours_));
}

int CKorvaneMousePadDevice::FrameFade() {
    std::lock_guard lock(lightMutex_);
    return static_cast<int>(devices::pad::frameFade(effect_, reactive_, frameCounter_, colours_));
}

// The custom effect plays its steps one after the other, each for its time, in its own mode.
void CKorvaneMousePadDevice::customEffectStep() {
    std::lock_guard lock(lightMutex_);
    // Without steps the custom modes stay dark instead of advancing an empty list.
    if (customSteps_.empty()) {
        lighting::frameOff(colours_);
        return;
    }
    const std::uint64_t now = nowMs();
    // `advance` picks the step due at `now`. Its settings go into `customState_`, which
    // `renderMode` then draws, sharing the reactive area and frame counter with the built-in
    // modes.
    applyStep(customState_, *customPlayer_.advance(customSteps_, now));
    renderMode(customState_, reactive_, frameCounter_, colours_, now);
}

}  // namespace korvane::devices
