/*
 * DevicePage binds a device's skin controls by name and acts as the device's view. The constructor
 * registers it as the device's view, and the destructor clears that only if the page still holds
 * it. BindPage sizes the button lists and the painted_ cache from the device's key and LED counts;
 * the paint calls index into these. The tab's stream timer calls PaintLightFrame, which touches
 * only the buttons whose colour changed. Frames reach the device separately, through FrameStream
 * on the light clock: startFrameStream arms it, and a closed channel disarms it. Failed writes
 * become status-line text through failureText.
 */
#include "pages/device_page.h"

#include "device/command_channel.h"
#include "pages/device_tab.h"
#include "pages/power_panel.h"
#include "platform/log/logger.h"
#include "ui/control_lookup.h"
#include "ui/control_name.h"

namespace korvane::pages {

namespace {

// "%s" placeholders filled in order; a text without them gets the values appended.
std::string fill(std::string text, std::initializer_list<std::string_view> values) {
    // Each value fills the first remaining "%s". For example, "Write to %s failed: %s" with
    // {"Mouse", "no answer"} gives "Write to Mouse failed: no answer", while "Failed" with the
    // same values gives "Failed Mouse no answer".
    for (std::string_view value : values) {
        if (auto at = text.find("%s"); at != std::string::npos) {
            text.replace(at, 2, value);
        } else {
            text += " ";
            text += value;
        }
    }
    return text;
}

// The three refusal codes share one key. Any code not listed, including unknown ones, reads as a
// generic failure.
std::string_view reasonKey(int result) {
    switch (result) {
        case device::result::kNoAnswer:
            return "status_reason_no_answer";
        case device::result::kUnreachable:
            return "status_reason_unreachable";
        case device::result::kStatusFF:
        case device::result::kStatusFE:
        case device::result::kBankRefused:
            return "status_reason_refused";
        default:
            return "status_reason_failed";
    }
}

}  // namespace

// Packs the colour as 0xAARRGGBB with the level as alpha. For example, level 255, red 255, green
// 0, blue 16 gives 0xFFFF0010.
ui::Argb ledArgb(const lighting::LedColour& c) {
    return (static_cast<ui::Argb>(c.level) << 24) | (static_cast<ui::Argb>(c.red) << 16) |
           (static_cast<ui::Argb>(c.green) << 8) | c.blue;
}

DevicePage::DevicePage(PageHost& host, devices::CKorvaneUSBDevice& device, ui::Control* page)
    : host_(host), device_(device), page_(page) {
    device_.setView(this);
}

DevicePage::~DevicePage() {
    // stream_ is a member of this page, so it leaves the clock before the page goes away. It was
    // added at most once, which streamAdded_ tracks.
    if (streamAdded_) {
        host_.lightClock().remove(stream_);
    }
    if (device_.view() == this) {
        device_.setView(nullptr);
    }
}

void DevicePage::setPowerPanel(CMpDevicePowerUI* panel) {
    powerPanel_ = panel;
    if (powerPanel_ != nullptr) {
        powerPanel_->SetBatteryPanel(device_.batteryPanel());
    }
}

std::string DevicePage::text(std::string_view key) const {
    return host_.services().language.text(std::string(key));
}

std::string DevicePage::failureText(const ui::Language& language, std::string_view familyName,
                                    int result) {
    // The device's name key is built from the family name; family "mouse" looks up
    // "device_name_mouse".
    const std::string device = language.text("device_name_" + std::string(familyName));
    const std::string reason = language.text(std::string(reasonKey(result)));
    return fill(language.text("status_write_failed"), {device, reason});
}

void DevicePage::BindPage() {
    const int keys = device_.keyCount();
    const int leds = device_.ledCount();
    // Every slot starts unbound and unpainted. painted_ has one entry per LED, so paintLightButton
    // can index it for any index that lightButton accepts.
    keyButtons_.assign(static_cast<size_t>(keys), ui::ControlRef());
    lightButtons_.assign(static_cast<size_t>(leds), ui::ControlRef());
    painted_.assign(static_cast<size_t>(leds), std::nullopt);
    // With no skin file, the device is told it has no keys or LEDs and both lists are emptied.
    // keyButton and lightButton then return nullptr for every index.
    if (pageXml_.empty()) {
        device_.setKeyCount(0);
        device_.setLedCount(0);
        keyButtons_.clear();
        lightButtons_.clear();
        return;
    }
    ui::Control* page = page_.get();
    if (page == nullptr) {
        return;
    }
    ui::Control* panel = page->findClass("SelectPanel");
    if (panel == nullptr) {
        return;
    }
    // Only DeviceKeyButton children named prefix plus number are bound. "light_3" binds LED 3 when
    // 3 < leds. Negative or out-of-range numbers and other prefixes are skipped, and a later
    // duplicate name replaces the earlier binding.
    for (ui::Control* child : panel->children()) {
        if (!ui::namesEqual(child->className(), "DeviceKeyButton")) {
            continue;
        }
        ui::IndexedName split = ui::SplitIndexedName(child->name());
        if (!split.hasPrefix || split.number < 0) {
            continue;
        }
        if (ui::namesEqual(split.prefix, "key_") && split.number < keys) {
            keyButtons_[static_cast<size_t>(split.number)] = child;
        } else if (ui::namesEqual(split.prefix, "light_") && split.number < leds) {
            lightButtons_[static_cast<size_t>(split.number)] = child;
            // All four channels are 255, giving 0xFFFFFFFF. A hidden button is skipped here and is
            // painted by the first frame that finds it visible.
            paintLightButton(split.number, lighting::LedColour{255, 255, 255, 255});
        }
    }
}

ui::Control* DevicePage::keyButton(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= keyButtons_.size()) {
        return nullptr;
    }
    return keyButtons_[static_cast<size_t>(index)].get();
}

ui::Control* DevicePage::lightButton(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= lightButtons_.size()) {
        return nullptr;
    }
    return lightButtons_[static_cast<size_t>(index)].get();
}

void DevicePage::paintLightButton(int index, const lighting::LedColour& colour) {
    ui::Control* button = lightButton(index);
    if (button == nullptr || !button->visible()) {
        return;
    }
    // Only this page paints its light buttons: what it painted last is known without asking
    // the control (a property look-up and a parse per button per frame).
    const ui::Argb argb = ledArgb(colour);
    std::optional<ui::Argb>& painted = painted_[static_cast<size_t>(index)];
    // An empty optional differs from every colour, so the first paint of each button always
    // reaches the control.
    if (painted != argb) {
        button->setBackgroundColour(argb);
        painted = argb;
    }
}

bool DevicePage::paintWanted() const {
    return device_.lightingOwner() && host_.pageOnScreen(*this);
}

void DevicePage::PaintLightFrame() {
    if (!device_.lightingOwner()) {
        return;
    }
    const std::vector<lighting::LedColour> frame = device_.colours();
    // Entries beyond the bound buttons are dropped by lightButton's range check.
    for (size_t i = 0; i < frame.size(); ++i) {
        paintLightButton(static_cast<int>(i), frame[i]);
    }
}

namespace {

// Frames go out on a 5 ms grid shared by every device, so one wake-up serves them all.
constexpr auto kFramePeriod = std::chrono::milliseconds(5);
// While a device does not stream, the stream looks again this often; what starts streaming
// pokes the clock, so this only bounds a missed poke.
constexpr auto kIdleLook = std::chrono::seconds(1);

// Rounds up to the next 5 ms multiple strictly after now: 12 ms gives 15 ms, and 15 ms gives 20
// ms.
devices::LightClock::Time nextFrameTime(devices::LightClock::Time now) {
    const auto since = now.time_since_epoch();
    return devices::LightClock::Time(since - since % kFramePeriod + kFramePeriod);
}

}  // namespace

std::optional<devices::LightClock::Time> DevicePage::FrameStream::due(devices::LightClock::Time now) {
    if (!armed.load()) {
        return std::nullopt;
    }
    if (!device_.channel().isOpen()) {
        // As the tab's stream timer: a closed channel ends it until the next connection.
        armed.store(false);
        next_.reset();
        return std::nullopt;
    }
    // next_ is dropped so that streaming resumes on a fresh grid slot rather than a stale one.
    if (!device_.streamsFrames()) {
        next_.reset();
        return now + kIdleLook;
    }
    // Keeping next_ means repeated due calls before run return the same time.
    if (!next_) {
        next_ = nextFrameTime(now);
    }
    return *next_;
}

void DevicePage::FrameStream::run(devices::LightClock::Time now) {
    device_.SendLightFrame();
    // The next slot is taken from now, so a late run moves on to the following grid point instead
    // of catching up on missed ones.
    next_ = nextFrameTime(now);
}

void DevicePage::startFrameStream() {
    stream_.armed.store(true);
    // The stream is added once. Later calls only poke the clock, so it asks due again at once
    // instead of waiting up to kIdleLook.
    if (!streamAdded_) {
        host_.lightClock().add(stream_);
        streamAdded_ = true;
    } else {
        host_.lightClock().poke();
    }
}

bool DevicePage::frameStreamRunning() const {
    return stream_.armed.load();
}

void DevicePage::ShowSubPage(int type) {
    subPageType_ = type;
    // The switches are looked up only on the first call that has a page. A control missing then
    // stays unset, and select ignores it.
    if (!switchesLooked_ && page_.get() != nullptr) {
        functionSwitch_ = page_->find("device_function_switch");
        keyFunctionSwitch_ = page_->find("device_key_function_switch");
        switchesLooked_ = true;
    }
    auto select = [](ui::ControlRef& ref, int index) {
        if (ref) {
            ref->selectPage(index);
        }
    };
    const auto k = device_.kind();
    // When a case sets only functionSwitch_, keyFunctionSwitch_ keeps its current page. Unknown
    // types reset both switches to 0.
    switch (type) {
        case 2:
        case 6:
            select(functionSwitch_, 0);
            select(keyFunctionSwitch_, 1);
            break;
        case 3:
        case 8:
            select(functionSwitch_, 1);
            break;
        case 4:
            if (k == device::DeviceKind::Keyboard || k == device::DeviceKind::Mouse) {
                select(functionSwitch_, 3);
            } else {
                select(functionSwitch_, 0);
                select(keyFunctionSwitch_, 2);
            }
            break;
        case 7:
            select(functionSwitch_, 0);
            select(keyFunctionSwitch_, 2);
            break;
        case 5:
            select(functionSwitch_, 2);
            break;
        default:
            select(functionSwitch_, 0);
            select(keyFunctionSwitch_, 0);
            break;
    }
}

void DevicePage::showPowerStatus(const drivers::PowerStatus& status) {
    if (powerPanel_ != nullptr) {
        powerPanel_->ShowPowerStatus(status);
    }
    // The host gets element 4 of the status even when there is no power panel.
    host_.sendMessage(message::kDevicePower, status[4], 0);
}

void DevicePage::writeFailed(devices::WriteKind /*what*/, int result) {
    host_.showStatus(failureText(host_.services().language, device_.familyName(), result));
}

void DevicePage::resyncRequested() {
    // With a tab, the resync runs kResyncDelayMs later, when the tab's kResync timer calls
    // OnResync. Without a tab, it runs at once.
    if (tab_ != nullptr) {
        tab_->startTimer(timer::kResync, kResyncDelayMs);
    } else {
        device_.OnResync();
    }
}

}  // namespace korvane::pages
