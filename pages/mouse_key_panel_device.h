// The mouse as the key, macro and recoil panels see it; the mouse page makes one.
#pragma once

#include "devices/mouse_device.h"
#include "pages/family_key_panel_device.h"

namespace korvane::pages {

using devices::CKorvaneMouseDevice;
using MouseKeyPanelDevice = FamilyKeyPanelDevice<devices::CKorvaneMouseDevice>;

}  // namespace korvane::pages
