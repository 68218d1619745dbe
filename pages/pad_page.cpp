#include "pages/pad_page.h"

#include <string>

#include "lighting/panel/light_control.h"
#include "pages/device_tab.h"
#include "ui/control_lookup.h"

namespace korvane::pages {

namespace {
using K = ui::ControlKind;
constexpr int kPadLights = 15;
}  // namespace

void PadPage::declareControls(ui::RequiredControls& r) {
    const char* skin = kPadPageSkin;
    r.require(skin, {{"mousepad_device_key_light", K::Container},
                     {"DeviceProfileItem", K::Container},
                     {"LightControlItem", K::Container},
                     {"mousepad_hint", K::Label}});
    for (int n = 0; n < kPadLights; ++n) {
        r.require(skin, "light_" + std::to_string(n), K::Button);
    }
}

PadPage::PadPage(PageHost& host, devices::CKorvaneMousePadDevice& pad, ui::Control* page)
    : DevicePage(host, pad, page), pad_(pad) {
    // The base constructor made the page the device's view before the pad part existed.
    pad_.setView(this);
}

void PadPage::BindPage() {
    DevicePage::BindPage();
    // The pad's lights are painted by its effect only: nothing happens when they are picked.
    ui::setVisible(page(), "mousepad_hint", false);
    pad_.LoadLightLists();
}

void PadPage::RefreshPage() {
    if (lighting::panel::CLightControlUI* panel = lightPanel()) {
        lighting::panel::fillLightPanel(*panel, pad_);  // runs LoadLightLists
        panel->ShowLightEffect(pad_.GetLightEffect());
    } else {
        pad_.LoadLightLists();
    }
}

void PadPage::resyncRequested() {
    if (CDeviceOptionUI* tab = deviceTab()) {
        tab->startTimer(timer::kResync, kPadResyncDelayMs);
    } else {
        pad_.OnResync();
    }
}

void PadPage::showOnboardProfile(int profile) {
    host_.sendMessage(message::kDeviceProfile, profile, 0);
}

}  // namespace korvane::pages
