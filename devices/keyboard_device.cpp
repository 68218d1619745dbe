/*
 * Drives the keyboard: profile settings, the key layout, the on-board settings block, the key
 * matrix, macros and the custom per-key colours, plus the lighting preview. The profile's system
 * stages, key list, effect steps and audio lighting are kept in members. The driver reads the
 * layout and the settings block and writes them back. The preview thread renders colours_ from
 * effect_, state_, steps_, audio_ and layout_ under lightMutex_, so the driving thread takes that
 * mutex whenever it changes these members. Changes to switches and rates are written to the
 * profile and saved before the settings block goes to the keyboard, whatever that write returns.
 * OnConnected sets the order of a connection: layout, profile, layout resolution, pending writes,
 * on-board block, page, then preview.
 */
#include "devices/keyboard_device.h"

#include <algorithm>

#include "keys/macro_files.h"
#include "keys/macro_numbers.h"
#include "lighting/light_stream.h"
#include "lighting/light_tables.h"
#include "platform/log/logger.h"

namespace korvane::devices {

namespace {

using device::result::kDone;
namespace dk = drivers::keyboard;

// The number of key positions the layout maps; it bounds every loop over colours_ and
// layout_.leds.
constexpr std::size_t kPositions = dk::kKeyPositionCount;

}  // namespace

// A driver passed in is used as it is; without one, a KeyboardDriver is built over the base's
// channel_.
CKorvaneKeyboardDevice::CKorvaneKeyboardDevice(DeviceHost& host,
                                               std::unique_ptr<drivers::KeyboardDriver> driver)
    : CKorvaneKeyedDevice(host),
      driver_(driver ? std::move(driver) : std::make_unique<drivers::KeyboardDriver>(channel_)) {
    // Every position starts as kNoKey, so the loops that map positions to LEDs skip it until a
    // layout has been read.
    layout_.keys.fill(dk::kNoKey);
    layout_.leds.fill(dk::kNoKey);
}

// Stops the preview thread, within kPreviewStopBound, before the members its callbacks use are
// destroyed.
CKorvaneKeyboardDevice::~CKorvaneKeyboardDevice() {
    preview_.stop(keyboard::kPreviewStopBound);
}

// ---------------------------------------------------------------------------
// Profile

void CKorvaneKeyboardDevice::applyProfile() {
    profile_.ReadLightInfo();
    keyList_ = profile_.ReadKeyList();
    system_ = profile::unpackSystemStages(profile_.ReadSystemStages());
    profile_.ReadCustomLightModeGroupIndex();
    profile_.ReadCustomEffectIndex();
    // The steps and the audio record are read into locals first, so the light mutex is held only
    // for the two assignments at the end.
    std::vector<profile::LedEffectStep> steps = profile_.ReadCustomEffectSteps();
    const profile::AudioLightRecord audio = profile_.ReadAudioLightInfo();
    const lighting::LightWords words = lighting::packLightEffect(profile_.lightEffect());
    CKorvaneUSBDevice::SetLightEffect(words.word1, words.word2, words.word3, words.word4);
    // The preview thread reads its own copies, under the light mutex.
    std::lock_guard lock(lightMutex_);
    audio_ = audio;
    steps_ = std::move(steps);
}

// The base takes the words first; then the profile stores them and the unpacked record replaces
// audio_ under the mutex.
void CKorvaneKeyboardDevice::SetAudioLight(uint32_t word1, uint32_t word2, uint32_t word3) {
    CKorvaneUSBDevice::SetAudioLight(word1, word2, word3);
    const profile::AudioLightWords words{word1, word2, word3};
    profile_.WriteAudioLightInfo(words);
    std::lock_guard lock(lightMutex_);
    audio_ = profile::unpackAudioLight(words);
}

// Returns a copy made under the lock, so the caller never reads the record while the other thread
// writes it.
profile::AudioLightRecord CKorvaneKeyboardDevice::audioLight() const {
    std::lock_guard lock(lightMutex_);
    return audio_;
}

int CKorvaneKeyboardDevice::LoadProfile() {
    ReloadProfile();
    RefreshPage();
    return 1;
}

// ---------------------------------------------------------------------------
// Changes

int CKorvaneKeyboardDevice::writeOwnSettings() {
    // The settings block for on-board profile 0 with first byte 0, the form that every switch and
    // report-rate change sends.
    return WriteSettingsBlock(0, 0);
}

int CKorvaneKeyboardDevice::SetReportRate(int rate) {
    // A negative rate is stored as 0.
    system_.PollingRate = static_cast<uint16_t>(std::max(rate, 0));
    profile_.WriteSystemStages(profile::packSystemStages(system_));
    profile_.SaveProfile();
    return writeOwnSettings();
}

int CKorvaneKeyboardDevice::SetSwitch(KeyboardSwitch which, bool on) {
    const uint16_t value = on ? 1 : 0;
    switch (which) {
        case KeyboardSwitch::WinLock:
            system_.WinFlag = value;
            break;
        case KeyboardSwitch::W:
            system_.WFlag = value;
            break;
        case KeyboardSwitch::SixKey:
            system_.Key6Flag = value;
            break;
    }
    profile_.WriteSystemStages(profile::packSystemStages(system_));
    profile_.SaveProfile();
    return writeOwnSettings();
}

// Only the profile changes here; the value reaches the keyboard inside the next settings block,
// which is built from system_.
void CKorvaneKeyboardDevice::SetRepeatDelay(int delay) {
    system_.RepeatDelay = static_cast<uint16_t>(std::max(delay, 0));
    profile_.WriteSystemStages(profile::packSystemStages(system_));
    profile_.SaveProfile();
}

void CKorvaneKeyboardDevice::SetRepeatRate(int rate) {
    // Clamped to fit the 16-bit field: 70000 becomes 65535 and −5 becomes 0.
    system_.Repeat = static_cast<uint16_t>(std::clamp(rate, 0, 0xFFFF));
    profile_.WriteSystemStages(profile::packSystemStages(system_));
    profile_.SaveProfile();
}

void CKorvaneKeyboardDevice::ResetRepeat() {
    // The default data file is loaded into a separate profile object, and only the two repeat
    // values are copied; all other stages keep the user's settings.
    profile::CKeyboardProfiledata defaults;
    defaults.LoadEntry(defaultDataFile());
    const profile::SystemStagesRecord d = profile::unpackSystemStages(defaults.ReadSystemStages());
    system_.Repeat = d.Repeat;
    system_.RepeatDelay = d.RepeatDelay;
    profile_.WriteSystemStages(profile::packSystemStages(system_));
    profile_.SaveProfile();
}

// ---------------------------------------------------------------------------
// Device

int CKorvaneKeyboardDevice::IsOnline() {
    return onlineThroughReceiver();
}

int CKorvaneKeyboardDevice::ReadDeviceLayout() {
    // Device information is stored whenever it arrived, even if the key table or LED list did not.
    // Without all three pieces the old layout stays and the driver's result is returned.
    const drivers::KeyboardLayoutRead read = driver_->readLayout();
    if (read.info) {
        storeDeviceInformation(*read.info);
    }
    if (!read.info || !read.keyTable || !read.ledList) {
        return read.result;
    }
    keyTable_ = *read.keyTable;
    ledList_ = *read.ledList;
    const int keys = read.info->keyCount();
    // The LED list is cut to the key count: with 104 keys and a list of 126 entries, the first 104
    // are used.
    auto layout = dk::buildLayout(keyTable_, std::span(ledList_).first(std::min<std::size_t>(
                                                 static_cast<std::size_t>(keys), ledList_.size())),
                                  keys);
    // The frame stream reads the LED map on the light clock.
    std::lock_guard lock(lightMutex_);
    layout_ = std::move(layout);
    return read.result;
}

// The key table may report reassigned keys by their new codes: the map of the last connection
// and the profile's key list place them again, and the map is kept for the next connection.
void CKorvaneKeyboardDevice::resolveLayout() {
    const int keys = deviceInformation().keyCount();
    // The map saved at the last connection for this key count; it is combined with the profile's
    // key list and the macro count to place reassigned keys. The key count is floored at 0 before
    // it cuts the LED list.
    const std::vector<uint8_t> remembered = rememberedKeyMap(keys, dk::kKeyPositionCount);
    auto layout = dk::resolveLayout(keyTable_,
                                    std::span(ledList_).first(std::min<std::size_t>(
                                        static_cast<std::size_t>(std::max(keys, 0)), ledList_.size())),
                                    keys, remembered, keyList_, macroCount());
    const std::vector<uint8_t> positions(layout.keys.begin(), layout.keys.end());
    {
        std::lock_guard lock(lightMutex_);
        layout_ = std::move(layout);
    }
    // The map is stored again only when the resolved positions differ from the remembered ones.
    if (!std::equal(remembered.begin(), remembered.end(), positions.begin(), positions.end())) {
        rememberKeyMap(keys, positions);
    }
}

int CKorvaneKeyboardDevice::ReadOnboardSettings() {
    // When connected, a fresh block is read and its first byte set to the active profile number
    // before it is kept. When not connected, the last block read is used again.
    if (channel_.isOpen()) {
        drivers::KeyboardOnboardRead read;
        if (driver_->readOnboardSettings(read) != kDone) {
            return 0;
        }
        read.block[dk::block::kFirstByte] = static_cast<uint8_t>(read.activeProfile);
        settingsBlock_ = read.block;
        onboardProfile_ = read.activeProfile;
        blockRead_ = true;
    } else if (!blockRead_) {
        // Nothing read yet: an empty block would wipe the profile's lighting.
        return 0;
    }
    settingsBlock_[dk::block::kCleared] = 0;
    // The mode lists are loaded on first use, because lightModeForCode needs them to turn the
    // block's codes into modes.
    if (lightLists().modeCodes.empty()) {
        LoadLightLists();
    }
    // The effect before the block is applied, so that a change of mode can be detected.
    const int before = effectState().effect;
    const lighting::LightEffect light =
        dk::lightingFromBlock(settingsBlock_, profile_.lightEffect(),
                              [this](int code) { return lightModeForCode(code); });
    const lighting::LightWords words = lighting::packLightEffect(light);
    CKorvaneUSBDevice::SetLightEffect(words.word1, words.word2, words.word3, words.word4);
    system_ = dk::switchesFromBlock(settingsBlock_, system_);
    // The preview state is reset only when the mode changed, or always in custom mode. Custom mode
    // then reads the keyboard's colours into profile group 0, loads the selected group into the
    // frame and writes that group back.
    if (light.SelectItem != before || light.SelectItem == keyboard::kCustomMode) {
        {
            std::lock_guard lock(lightMutex_);
            keyboard::initialiseMode(light.SelectItem, state_);
            previewMode_ = light.SelectItem;
        }
        if (light.SelectItem == keyboard::kCustomMode) {
            ReadCustomLights();
            loadCustomGroupIntoFrame();
            WriteCustomLights();
        }
    }
    // The switches and the lighting both go into the profile and are saved. The return value is
    // the last active profile known, which may be from an earlier read when the channel is closed.
    profile_.WriteSystemStages(profile::packSystemStages(system_));
    profile_.WriteLightInfo(words);
    profile_.SaveProfile();
    return onboardProfile_;
}

int CKorvaneKeyboardDevice::WriteSettingsBlock(int profileNumber, int firstByte) {
    // The block is built from the profile's light effect and system_, and lightModeCode turns each
    // mode into the keyboard's code.
    dk::KeyboardSettingsInput in;
    in.firstByte = static_cast<uint8_t>(firstByte);
    in.light = profile_.lightEffect();
    in.modeCode = [this](int mode) { return lightModeCode(mode); };
    in.system = system_;
    const int result = driver_->writeSettings(profileNumber, dk::buildKeyboardSettingsBlock(in));
    // A refused bank, meaning no such on-board profile, is logged and returns 0 without going
    // through noteWrite. Any other result goes through noteWrite as a settings write.
    if (result == device::result::kBankRefused) {
        log::debugf("keyboard settings: no on-board profile %d", profileNumber);
        return 0;
    }
    return asReturned(noteWrite(WriteKind::Settings, result));
}

int CKorvaneKeyboardDevice::WriteDeviceSettings(int profileNumber, int firstByte, int /*third*/,
                                                int /*width*/, int /*height*/) {
    // Only the profile number and the first byte are used; the other three arguments are ignored.
    return WriteSettingsBlock(profileNumber, firstByte);
}

int CKorvaneKeyboardDevice::WriteKeyMatrix(int profileNumber) {
    return WriteKeyMatrix(profileNumber, keyList_);
}

int CKorvaneKeyboardDevice::WriteOwnKeys() {
    // The profile's key list goes to on-board profile 0.
    return WriteKeyMatrix(0, keyList_);
}

int CKorvaneKeyboardDevice::WriteKeyMatrix(int profileNumber,
                                           const std::vector<profile::KeyListEntry>& list) {
    // A copy of the device information is passed to the driver and stored back afterwards, so
    // anything the driver set in it is kept. A refused bank is returned as it is, where
    // WriteSettingsBlock returns 0 instead.
    drivers::DeviceInformation info = deviceInformation();
    const int result =
        driver_->writeKeyMatrix(profileNumber, keyTable_, layout_.keys, list, macroCount(), info);
    storeDeviceInformation(info);
    if (result == device::result::kBankRefused) {
        return result;
    }
    return asReturned(noteWrite(WriteKind::KeyTable, result));
}

std::vector<int> CKorvaneKeyboardDevice::CollectUsedMacros() {
    // Runs the key-matrix planner over the current table and key list only to collect the macro
    // numbers it would use; nothing is written.
    return dk::planKeyMatrix(keyTable_, deviceInfo()[5], layout_.keys, keyList_, macroCount())
        .usedMacros;
}

void CKorvaneKeyboardDevice::PruneMissingMacros() {
    const int macros = macroCount();
    bool changed = false;
    for (profile::KeyListEntry& entry : keyList_) {
        const keys::KeyAssignment& a = entry.assignment;
        // A macro key whose number is at or past macroCount goes back to its default assignment:
        // with 5 macros, a key on macro 7 is reset. The profile is written only if some key
        // changed.
        if (keys::isMacroAssignment(a) && a.first >= macros) {
            entry.assignment = entry.defaultAssignment;
            changed = true;
        }
    }
    if (changed) {
        profile_.WriteKeyList(keyList_);
        profile_.SaveProfile();
    }
}

int CKorvaneKeyboardDevice::UploadMacros(const std::vector<int>& macros) {
    return uploadMacroImage(macros);
}

int CKorvaneKeyboardDevice::ReadCustomLights() {
    // Reads as many keys as both deviceInfo()[5] and the page allow, three bytes each.
    const int keys = std::min<int>(deviceInfo()[5], static_cast<int>(drivers::kCustomLightPageSize / 3));
    std::array<uint8_t, drivers::kCustomLightPageSize> page{};
    const int result =
        driver_->readCustomLights(0, std::span(page).first(static_cast<std::size_t>(keys) * 3));
    if (result != kDone) {
        return result;
    }
    {
        std::lock_guard lock(lightMutex_);
        // Alpha is the brightness of the level, capped at 5, times 255 shifted right by 8: a
        // brightness of 200 gives 199. Positions with no LED, or whose bytes lie past the page,
        // keep their colour.
        const auto alpha = static_cast<uint8_t>(
            lighting::BrightnessLevels[std::min<std::size_t>(effect_.level, 5)] * 255 >> 8);
        for (std::size_t j = 0; j < kPositions && j < colours_.size(); ++j) {
            const uint8_t led = layout_.leds[j];
            if (led == dk::kNoKey || static_cast<std::size_t>(led) * 3 + 2 >= page.size()) {
                continue;
            }
            colours_[j] = lighting::LedColour{page[led * 3u], page[led * 3u + 1],
                                              page[led * 3u + 2], alpha};
        }
    }
    // The colours read always go into custom group 0 of the profile. On a failed read, the
    // driver's result is returned before any colour changes.
    profile_.WriteCustomLightMode(0, frameAsGroup());
    profile_.SaveProfile();
    return result;
}

std::array<uint8_t, drivers::kCustomLightPageSize> CKorvaneKeyboardDevice::customPage() const {
    std::array<uint8_t, drivers::kCustomLightPageSize> page{};
    std::lock_guard lock(lightMutex_);
    for (std::size_t j = 0; j < kPositions && j < colours_.size(); ++j) {
        const uint8_t led = layout_.leds[j];
        // Positions with no LED, or with an index above kEmptyKeyLedIndex, leave their bytes at
        // zero; alpha is not sent.
        if (led == dk::kNoKey || led > lighting::kEmptyKeyLedIndex) {
            continue;
        }
        if (static_cast<std::size_t>(led) * 3 + 2 < page.size()) {
            page[led * 3u] = colours_[j].red;
            page[led * 3u + 1] = colours_[j].green;
            page[led * 3u + 2] = colours_[j].blue;
        }
    }
    return page;
}

int CKorvaneKeyboardDevice::WriteCustomLights() {
    const lighting::EffectState light = effectState();
    // Outside custom mode nothing is written and 0 is returned.
    if (light.effect != keyboard::kCustomMode) {
        return 0;
    }
    const auto now = std::chrono::steady_clock::now();
    // For 200 ms after a failed write, further calls return kNoAnswer without writing.
    if (now < customPausedUntil_) {
        return device::result::kNoAnswer;
    }
    const auto page = customPage();
    // deviceInfo()[5] times three bytes, capped at the page size, go to the group named in the
    // current light effect.
    const std::size_t length =
        std::min<std::size_t>(static_cast<std::size_t>(deviceInfo()[5]) * 3, page.size());
    const int group = lighting::unpackLightEffect(GetLightEffect()).CustomGroup;
    const int result = driver_->writeCustomLights(group, std::span(page).first(length));
    if (result != kDone) {
        // A keyboard that stopped answering is not flooded.
        customPausedUntil_ = now + std::chrono::milliseconds(200);
    }
    return noteWrite(WriteKind::CustomLights, result);
}

int CKorvaneKeyboardDevice::SetCustomKeyColour(int position) {
    const lighting::EffectState light = effectState();
    // Returns 0 outside custom mode or for a position outside the layout.
    if (light.effect != keyboard::kCustomMode || position < 0 ||
        static_cast<std::size_t>(position) >= kPositions) {
        return 0;
    }
    {
        std::lock_guard lock(lightMutex_);
        if (static_cast<std::size_t>(position) < colours_.size()) {
            colours_[static_cast<std::size_t>(position)] = lighting::LedColour{
                light.colour.red, light.colour.green, light.colour.blue,
                lighting::BrightnessLevels[std::min<std::size_t>(light.level, 5)]};
        }
    }
    // The colour is saved into the selected group first. Over wireless the function stops there
    // and returns 1, so no page is sent.
    profile_.WriteCustomLightMode(profile_.ReadCustomLightModeGroupIndex(), frameAsGroup());
    profile_.SaveProfile();
    if (isWireless()) {
        return 1;
    }
    // The edited group's own page: writing page 0 whatever the group would overwrite group 0's
    // colours on the keyboard and leave the shown group unchanged.
    const auto page = customPage();
    const std::size_t length =
        std::min<std::size_t>(static_cast<std::size_t>(deviceInfo()[5]) * 3, page.size());
    const int group = lighting::unpackLightEffect(GetLightEffect()).CustomGroup;
    return noteWrite(WriteKind::CustomLights,
                     driver_->writeCustomLights(group, std::span(page).first(length)));
}

void CKorvaneKeyboardDevice::ReadPowerStatus() {
    readPowerStatusToView();
}

bool CKorvaneKeyboardDevice::streamsFrames() const {
    const lighting::EffectState light = effectState();
    // Frames stream only while this program owns the lighting, the keyboard is wired, and the mode
    // is music or external.
    return lightingOwner() && !isWireless() &&
           (light.effect == keyboard::kMusicMode || light.effect == keyboard::kExternalMode);
}

void CKorvaneKeyboardDevice::SendLightFrame() {
    const lighting::EffectState light = effectState();
    if (!lightingOwner() || isWireless() ||
        (light.effect != keyboard::kMusicMode && light.effect != keyboard::kExternalMode)) {
        return;
    }
    std::array<uint8_t, drivers::kCustomLightPageSize> bytes{};
    {
        std::lock_guard lock(lightMutex_);
        for (std::size_t j = 0; j < kPositions && j < colours_.size(); ++j) {
            const uint8_t led = layout_.leds[j];
            if (led == dk::kNoKey || static_cast<std::size_t>(led) * 3 + 2 >= bytes.size()) {
                continue;
            }
            const lighting::LedColour& c = colours_[j];
            // Each channel is scaled by alpha: red 200 at level 128 gives 200·128>>8 = 100. Only
            // the first kKeyboardFrameSize bytes are sent.
            bytes[led * 3u] = static_cast<uint8_t>(c.red * c.level >> 8);
            bytes[led * 3u + 1] = static_cast<uint8_t>(c.green * c.level >> 8);
            bytes[led * 3u + 2] = static_cast<uint8_t>(c.blue * c.level >> 8);
        }
    }
    streamFrame(std::span(bytes).first(drivers::kKeyboardFrameSize));
}

// ---------------------------------------------------------------------------
// Custom groups

std::vector<profile::KeyColor> CKorvaneKeyboardDevice::frameAsGroup() const {
    std::vector<profile::KeyColor> group;
    std::lock_guard lock(lightMutex_);
    // One KeyColor per position, in position order, with the level kept as its alpha.
    for (const lighting::LedColour& c : colours_) {
        group.push_back(profile::KeyColor{c.red, c.green, c.blue, c.level});
    }
    return group;
}

void CKorvaneKeyboardDevice::loadCustomGroupIntoFrame() {
    const int group = profile_.ReadCustomLightModeGroupIndex();
    // The selected group is read for ledCount() LEDs; entries beyond either list's size are left
    // as they are.
    const std::vector<profile::KeyColor> colours =
        profile_.ReadCustomLightMode(group, static_cast<int>(ledCount()));
    std::lock_guard lock(lightMutex_);
    for (std::size_t j = 0; j < colours.size() && j < colours_.size(); ++j) {
        colours_[j] = lighting::LedColour{colours[j].Red, colours[j].Green, colours[j].Blue,
                                          colours[j].Alpha};
    }
}

void CKorvaneKeyboardDevice::SelectCustomGroup(int group) {
    // Only the index is saved; the frame and the keyboard change when RefreshCustomGroup is
    // called.
    profile_.WriteCustomLightModeGroupIndex(group);
    profile_.SaveProfile();
}

void CKorvaneKeyboardDevice::RefreshCustomGroup() {
    loadCustomGroupIntoFrame();
    WriteCustomLights();
}

void CKorvaneKeyboardDevice::FillCustomGroup(bool on) {
    const lighting::EffectState light = effectState();
    // On fills every position with the light's colour at its level's brightness; off fills with a
    // default LedColour. The keyboard is written before the profile is saved.
    const lighting::LedColour colour =
        on ? lighting::LedColour{light.colour.red, light.colour.green, light.colour.blue,
                                 lighting::BrightnessLevels[std::min<std::size_t>(light.level, 5)]}
           : lighting::LedColour{};
    {
        std::lock_guard lock(lightMutex_);
        std::fill(colours_.begin(), colours_.end(), colour);
    }
    WriteCustomLights();
    profile_.WriteCustomLightMode(profile_.ReadCustomLightModeGroupIndex(), frameAsGroup());
    profile_.SaveProfile();
}

// ---------------------------------------------------------------------------
// Connection

void CKorvaneKeyboardDevice::startPreview() {
    // Any running preview is stopped first, so two threads never render the same frame. The state
    // is then reset for the current effect under the mutex.
    preview_.stop(keyboard::kPreviewStopBound);
    {
        std::lock_guard lock(lightMutex_);
        keyboard::initialiseMode(effect_.effect, state_);
    }
    preview_.start(LightPreview::Family{
        [this] { return channel_.isOpen(); }, [this] { return syncActive(); },
        [this] {
            std::lock_guard lock(lightMutex_);
            // The pass threshold is computed under the mutex, because it reads the effect, the
            // state and the steps.
            return keyboard::previewStepTicks(effect_.effect, effect_, state_,
                                              steps_);
        },
        [this] { previewStep(); }, "KB灯光线程设定退出", [this] { return previewWanted(); }});
}

void CKorvaneKeyboardDevice::previewStep() {
    std::lock_guard lock(lightMutex_);
    const uint64_t now = nowMs();
    // When the effect changed since the last pass, the state is reset first so the new mode starts
    // from its beginning. Per-key effects are drawn over the rendered frame, still under the lock.
    if (effect_.effect != previewMode_) {
        previewMode_ = effect_.effect;
        keyboard::initialiseMode(previewMode_, state_);
    }
    keyboard::renderStep(effect_.effect, effect_, state_, colours_,
                         keyboard::PreviewInputs{now, steps_, audio_});
    keyboard::applyPerKeyEffects(keyboard::perKeyEffectsFromRecords(ledEffects_), colours_, now);
}

void CKorvaneKeyboardDevice::SetSpectrum(std::span<const std::uint32_t> levels) {
    std::lock_guard lock(lightMutex_);
    // Stored for the preview thread; the effect and the audio mode are passed along so
    // storeSpectrum can use them.
    keyboard::storeSpectrum(state_, levels, effect_.effect, audio_.AudioMode);
}

void CKorvaneKeyboardDevice::SetExternalColour(std::span<const std::uint32_t> values) {
    std::lock_guard lock(lightMutex_);
    keyboard::storeExternalColour(state_, values);
}

void CKorvaneKeyboardDevice::OnConnected() {
    // The profile is reloaded before resolveLayout, which uses its key list. Resolution runs only
    // when the layout read succeeded.
    const bool layoutRead = ReadDeviceLayout() == device::result::kDone;
    ReloadProfile();
    if (layoutRead) {
        resolveLayout();
    }
    // What the keyboard did not take goes first: the on-board settings read next would
    // otherwise put the keyboard's old switches back into the profile.
    resendPendingWrites();
    ReadOnboardSettings();
    RefreshPage();
    if (previewEnabled_) {
        startPreview();
    }
    // Marked as read only after the page and the preview are set up.
    setConnectionRead(true);
}

void CKorvaneKeyboardDevice::OnResync() {
    // A reload requested by notification reloads the profile list and the profile before the block
    // is read again.
    if (reloadRequested_) {
        reloadRequested_ = false;
        if (view_ != nullptr) {
            view_->reloadProfileList();
        }
        ReloadProfile();
    }
    ReadOnboardSettings();
    RefreshPage();
}

void CKorvaneKeyboardDevice::HandleNotification(uint16_t code, device::DeviceKind /*from*/) {
    // Resync and reload go through the view when one is attached, and are handled directly
    // otherwise.
    if (code == keyboard::kResyncNotification || code == keyboard::kReloadNotification) {
        log::debug("接收到自动添加设备的同步信息要求");
        if (code == keyboard::kReloadNotification) {
            reloadRequested_ = true;
        }
        if (view_ != nullptr) {
            view_->resyncRequested();
        } else {
            OnResync();
        }
        return;
    }
    // Other codes up to the reload code, or any code while the channel is closed, are ignored.
    if (code <= keyboard::kReloadNotification || !channel_.isOpen()) {
        return;
    }
    const int high = code >> 8;
    if (high == keyboard::kProfileNotification || high == keyboard::kProfileStageNotification) {
        // The low four bits give the profile: a low byte of 0x23 gives profile 3. The block's
        // first byte follows, so that later reads of it agree.
        onboardProfile_ = code & 0x0F;
        settingsBlock_[dk::block::kFirstByte] = static_cast<uint8_t>(onboardProfile_);
        RefreshPage();
    }
}

CKorvaneUSBDevice::ProfileApplied CKorvaneKeyboardDevice::ApplySelectedProfile() {
    ProfileApplied applied;
    // Missing macros are pruned before the settings and macro uploads. Macros are uploaded before
    // the key matrix that uses them, and custom colours are sent between the two.
    ReloadProfile();
    PruneMissingMacros();
    RefreshPage();
    applied.settings = WriteSettingsBlock(0, 0);
    applied.macros = UploadMacros(CollectUsedMacros());
    loadCustomGroupIntoFrame();
    WriteCustomLights();
    applied.keys = WriteOwnKeys();
    return applied;
}

}  // namespace korvane::devices
