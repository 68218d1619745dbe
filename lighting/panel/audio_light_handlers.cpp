#include "lighting/panel/audio_light_handlers.h"

#include <string>
#include <utility>

#include "platform/log/logger.h"
#include "ui/control_name.h"

namespace korvane::lighting::panel {
namespace {

constexpr std::pair<std::string_view, std::string_view> kControls[] = {
    {ui::notify::kItemSelect, "light_combo_audiomodeSelect"},
    {ui::notify::kSelectChanged, "deng_7audiocolor_check"},
    {ui::notify::kSelectChanged, "audio_BkColor_check"},
    {ui::notify::kSelectChanged, "audio_FgColor_check"},
    {ui::notify::kValueChanged, "R_light_slider"},
    {ui::notify::kValueChanged, "G_light_slider"},
    {ui::notify::kValueChanged, "B_light_slider"},
    {ui::notify::kKillFocus, "deng_audioedit_R"},
    {ui::notify::kKillFocus, "deng_audioedit_G"},
    {ui::notify::kKillFocus, "deng_audioedit_B"},
    {ui::notify::kColorChanged, "deng_audioColor_Pallet"},
    {ui::notify::kClick, "Close_bkColor_btn"},
    {ui::notify::kClick, "music_setting_btn"},
};

}  // namespace

bool AudioLightHandlers::Route(const ui::Notification& n, LightingTarget* /*current*/) {
    for (const auto& [type, name] : kControls) {
        if (n.is(type) && n.from(name)) {
            return ui::take(n, [&] { NotAvailable(name); });
        }
    }
    if (n.is(ui::notify::kClick) && ui::indexAfterPrefix(n.senderName, "audiocolor_option_")) {
        return ui::take(n, [&] { NotAvailable(n.senderName); });
    }
    return false;
}

void AudioLightHandlers::NotAvailable(std::string_view control) {
    log::debugf("music lighting: %s has no effect in this version", std::string(control).c_str());
}

}  // namespace korvane::lighting::panel
