// The mouse pad's page: the drawing of its 15 lights, the profile list and the lighting panel.
// The pad has no keys, so its lights are only painted by the preview; everything the user
// changes on this page goes through the lighting panel (the window routes it) and the profile
// list. See docs/pad.md.
//
// UI thread only.
#pragma once

#include "devices/pad_device.h"
#include "pages/device_page.h"
#include "ui/required_controls.h"

namespace korvane::pages {

inline constexpr const char* kPadPageSkin = "XML\\DeviceXml\\mousepaddevice.xml";
// The pad's resync runs this long after its notification (timer 1002).
inline constexpr int kPadResyncDelayMs = 500;

class PadPage : public DevicePage, public devices::PadView {
  public:
    PadPage(PageHost& host, devices::CKorvaneMousePadDevice& pad, ui::Control* page);

    devices::CKorvaneMousePadDevice& pad() { return pad_; }

    // The light buttons of "mousepad_device_key_light", then the light lists.
    void BindPage() override;
    // The lighting in its panel (or the light lists read again without one).
    void RefreshPage() override;

    // ---- DeviceView / PadView ----
    void resyncRequested() override;
    // The window's message 3328 with the active on-board profile.
    void showOnboardProfile(int profile) override;

    static void declareControls(ui::RequiredControls& required);

  private:
    devices::CKorvaneMousePadDevice& pad_;
};

}  // namespace korvane::pages
