/*
 * Shows a device's battery state in the controls of its power panel. The constructor only stores
 * the panel and the kind and variant it was built for. SetBatteryPanel toggles the whole layout.
 * ShowPowerStatus reads the 6-byte status: byte 0 is the charge, byte 1 the charging state, byte 3
 * the wireless mark, and byte 2 the phone type, which is read only when the kind is 3.
 */
#include "pages/power_panel.h"

#include <cstdio>

#include "ui/control_lookup.h"

namespace korvane::pages {

CMpDevicePowerUI::CMpDevicePowerUI(ui::Control* panel, int kind, int variant)
    : panel_(panel), kind_(kind), variant_(variant) {}

void CMpDevicePowerUI::SetBatteryPanel(bool on) { ui::setVisible(panel_.get(), "device_power_Layout", on); }

void CMpDevicePowerUI::ShowPowerStatus(const std::array<uint8_t, 6>& status) {
    ui::Control* root = panel_.get();
    // Without a panel control, nothing is shown.
    if (root == nullptr) {
        return;
    }
    int charge = status[0];
    // The progress gets the charge subtracted from 100, so a charge of 80 sets it to 20, while the
    // text below reads "80%".
    ui::setValue(root, "device_Power_progress", 100 - charge);
    char text[16];
    std::snprintf(text, sizeof text, "%d%s", charge, "%");
    ui::setText(root, "device_power_value", text);
    ui::setVisible(root, "device_wuxian_logo", status[3] != 0);

    // Any state byte other than 0, 1 or 2 leaves the previous status image in place.
    switch (status[1]) {
        case 0: ui::setBackgroundImage(root, "device_power_status", "file='power/powered.png'"); break;
        case 1: ui::setBackgroundImage(root, "device_power_status", "file='power/powering.png'"); break;
        case 2: ui::setBackgroundImage(root, "device_power_status", "file='power/power.png'"); break;
        default: break;
    }

    if (kind_ == 3) {
        const char* name = "Phone_type_no_device";
        // The chosen name is both the caption and the image file. For example, byte 3 gives
        // "Phone_type_other" and "file='power/Phone_type_other.png'", and any unlisted byte gives
        // "Phone_type_no_device".
        switch (status[2]) {
            case 1: name = "Phone_type_iphone"; break;
            case 2: name = "Phone_type_samsung"; break;
            case 3: name = "Phone_type_other"; break;
            default: break;
        }
        ui::setText(root, "device_phone_type", name);
        std::string image = std::string("file='power/") + name + ".png'";
        ui::setBackgroundImage(root, "device_phone_type", image);
    }
}

}  // namespace korvane::pages
