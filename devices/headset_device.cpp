/*
 * Drives the headset. It loads lighting, sound settings and equaliser bands from the profile, and
 * reads and writes the on-board lighting block through the headset driver. It renders the light
 * preview on a worker thread and sends light frames. Lighting state shared with the preview thread
 * is guarded by lightMutex_. Connecting runs a fixed order: reload the profile, read the block,
 * resend writes that failed earlier, read the audio state, refresh the page, then start the
 * preview.
 */
#include "devices/headset_device.h"

#include <algorithm>

#include "devices/keyboard_frames.h"
#include "platform/log/logger.h"

namespace korvane::devices {

namespace {

using device::result::kDone;
namespace hd = drivers::headset;

}  // namespace

// Without a given driver, a default one is built on the device's own channel.
CKorvaneHS6533Device::CKorvaneHS6533Device(DeviceHost& host,
                                           std::unique_ptr<drivers::HeadsetDriver> driver)
    : CKorvaneProfiledDevice(host),
      driver_(driver ? std::move(driver) : std::make_unique<drivers::HeadsetDriver>(channel_)) {}

CKorvaneHS6533Device::~CKorvaneHS6533Device() {
    // The preview thread calls back into this object, so it is stopped before any member goes
    // away.
    preview_.stop(hs::kPreviewStopBound);
}

// ---------------------------------------------------------------------------
// Profile

void CKorvaneHS6533Device::applyProfile() {
    // Lighting is applied first, then the preview's step list, then sound settings, custom names
    // and bands. loadBands depends on settings_ and so comes last.
    profile_.ReadLightInfo();
    profile_.ReadCustomEffectIndex();
    std::vector<profile::LedEffectStep> steps = profile_.ReadCustomEffectSteps();
    const lighting::LightWords words = lighting::packLightEffect(profile_.lightEffect());
    CKorvaneUSBDevice::SetLightEffect(words.word1, words.word2, words.word3, words.word4);
    {
        // The preview thread reads its own copy, under the light mutex.
        std::lock_guard lock(lightMutex_);
        steps_ = std::move(steps);
    }
    settings_ = profile_.ReadSystemSetStages();
    customNames_ = profile_.ReadCustomEQNameInfo();
    loadBands();
}

void CKorvaneHS6533Device::loadBands() {
    // A custom EqType reads the custom row at the stored index; any other EqType reads that
    // preset's bands. Both are padded or cut to kEqBandCount.
    if (settings_.EqType == profile::kCustomEqPreset) {
        bands_ = profile_.ReadCustomEQHzValueInfo(settings_.CustomEqSeletIndex);
    } else {
        bands_ = profile_.ReadEQHzValueInfo(settings_.EqType);
    }
    bands_.resize(profile::kEqBandCount, 0);
}

// Hands the settings to the profile; callers follow it with SaveProfile when they want them kept.
void CKorvaneHS6533Device::storeSettings() {
    profile_.WriteSystemSetStages(settings_);
}

int CKorvaneHS6533Device::LoadProfile() {
    ReloadProfile();
    RefreshPage();
    return 1;
}

// ---------------------------------------------------------------------------
// On-board block

bool CKorvaneHS6533Device::readBlock() {
    // block_ and the active profile change only on a successful read. blockRead_ records whether
    // block_ holds data from the device.
    drivers::LightingBlockRead read;
    if (!channel_.isOpen() || driver_->readOnboardSettings(lightModeCodes(), read) != kDone) {
        return false;
    }
    block_ = read.block;
    onboardProfile_ = read.activeProfile;
    blockRead_ = true;
    return true;
}

// Returns 0 when nothing usable was read; otherwise the lighting comes from the block and the
// result is the device's active profile number. With the channel closed, an earlier read is
// reused.
int CKorvaneHS6533Device::ReadOnboardSettings() {
    if (channel_.isOpen()) {
        if (!readBlock()) {
            return 0;
        }
    } else if (!blockRead_) {
        // Nothing read yet: an empty block would wipe the profile's lighting.
        return 0;
    }
    const lighting::LightEffect light =
        drivers::lightblock::lightingFromBlock(block_, profile_.lightEffect());
    const lighting::LightWords words = lighting::packLightEffect(light);
    SetLightEffect(words.word1, words.word2, words.word3, words.word4);
    profile_.SaveProfile();
    return onboardProfile_;
}

drivers::lightblock::LightingBlock CKorvaneHS6533Device::blockFromLighting() const {
    // Starting from the last block read keeps the bytes that the lighting does not set.
    drivers::lightblock::LightingBlock b = block_;
    drivers::lightblock::lightingIntoBlock(b, lighting::unpackLightEffect(GetLightEffect()));
    return b;
}

int CKorvaneHS6533Device::WriteLightingBlock(int profileNumber) {
    drivers::lightblock::LightingBlock b = blockFromLighting();
    b[drivers::lightblock::block::kFirstByte] = 0;
    const int result = driver_->writeSettings(profileNumber, b, lightModeCodes());
    // A refused bank returns 0 without recording a failed write, so it is not resent later.
    if (result == device::result::kBankRefused) {
        return 0;
    }
    return asReturned(noteWrite(WriteKind::Settings, result));
}

// Only the profile number is used; the other arguments belong to other families.
int CKorvaneHS6533Device::WriteDeviceSettings(int profileNumber, int /*firstByte*/, int /*third*/,
                                              int /*width*/, int /*height*/) {
    return WriteLightingBlock(profileNumber);
}

// ---------------------------------------------------------------------------
// Light frame

std::array<hd::LightLevels, hd::kLightCount> CKorvaneHS6533Device::frameLevels() const {
    // Each channel is scaled by level/256: red 200 at level 128 gives 100. Lights beyond colours_
    // stay dark.
    std::array<hd::LightLevels, hd::kLightCount> levels{};
    std::lock_guard lock(lightMutex_);
    for (std::size_t i = 0; i < levels.size() && i < colours_.size(); ++i) {
        const lighting::LedColour& c = colours_[i];
        levels[i] = hd::LightLevels{static_cast<std::uint8_t>(c.red * c.level >> 8),
                                    static_cast<std::uint8_t>(c.green * c.level >> 8),
                                    static_cast<std::uint8_t>(c.blue * c.level >> 8)};
    }
    return levels;
}

void CKorvaneHS6533Device::SendLightFrame() {
    if (!lightingOwner() || !channel_.isOpen()) {
        return;
    }
    const auto levels = frameLevels();
    const auto now = std::chrono::steady_clock::now();
    // The lights keep their last colours: an unchanged frame is not sent 200 times a second.
    if (sent_ && *sent_ == levels && now - sentAt_ < hs::kFrameRepeat) {
        return;
    }
    driver_->sendLightReports(hd::buildLightReports(levels));
    sent_ = levels;
    sentAt_ = now;
}

// ---------------------------------------------------------------------------
// Connection

void CKorvaneHS6533Device::startPreview() {
    // Stops any running preview first, so that resetting the mode state and the recorded mode
    // cannot race the old thread.
    preview_.stop(hs::kPreviewStopBound);
    {
        std::lock_guard lock(lightMutex_);
        headset::initialiseMode(state_);
        previewMode_ = effect_.effect;
    }
    preview_.start(LightPreview::Family{
        [this] { return channel_.isOpen(); }, [this] { return syncActive(); },
        [this] {
            std::lock_guard lock(lightMutex_);
            return headset::previewStepPasses(effect_.effect, effect_, state_,
                                              steps_);
        },
        [this] { previewStep(); }, "MS灯光线程设定退出", [this] { return previewWanted(); }});
}

void CKorvaneHS6533Device::previewStep() {
    std::lock_guard lock(lightMutex_);
    const uint64_t now = nowMs();
    // A changed effect restarts its state, so the new effect does not run on the old one's
    // counters.
    if (effect_.effect != previewMode_) {
        previewMode_ = effect_.effect;
        headset::initialiseMode(state_);
    }
    headset::renderStep(effect_.effect, effect_, state_, colours_, now, steps_);
    // Per-key effects are drawn over the effect's colours, at the same timestamp.
    keyboard::applyPerKeyEffects(keyboard::perKeyEffectsFromRecords(ledEffects_), colours_, now);
}

void CKorvaneHS6533Device::OnConnected() {
    ReloadProfile();
    // The block's bytes 9–20 are the headset's own: they go back as read, never as zeros.
    readBlock();
    resendPendingWrites();
    ReadAudioState();
    RefreshPage();
    // Clearing the last frame makes the first frame after connecting go out even if it matches the
    // old one.
    sent_.reset();
    if (previewEnabled_) {
        startPreview();
    }
    setConnectionRead(true);
}

void CKorvaneHS6533Device::OnResync() {
    ReadOnboardSettings();
    RefreshPage();
}

void CKorvaneHS6533Device::ReadPowerStatus() {
    readPowerStatusToView();
}

// Only the resync code is handled. With a page, the page decides when to read again; without one,
// the device reads at once.
void CKorvaneHS6533Device::HandleNotification(uint16_t code, device::DeviceKind /*from*/) {
    if (code != hs::kResyncNotification) {
        return;
    }
    log::debug("接收到自动添加设备的同步信息要求");
    if (view_ != nullptr) {
        view_->resyncRequested();
    } else {
        OnResync();
    }
}

CKorvaneUSBDevice::ProfileApplied CKorvaneHS6533Device::ApplySelectedProfile() {
    ProfileApplied applied;
    ReloadProfile();
    RefreshPage();
    // The lighting block goes to profile 0, and only the settings result is filled in. Sound
    // settings are applied after it, with no result kept.
    applied.settings = WriteLightingBlock(0);
    ApplyAudioSettings();
    return applied;
}

}  // namespace korvane::devices
