/*
 * Writes a lighting record to a device in a fixed order: store the packed words, save the profile,
 * reload it if asked, run the caller's hook, then send the settings with the screen size.
 */
#include "lighting/panel/light_change.h"

namespace korvane::lighting::panel {

int commitLightEffect(LightingTarget& device, const LightEffect& effect, ScreenSize screen,
                       const CommitOptions& options) {
    const LightWords words = packLightEffect(effect);
    device.SetLightEffect(words.word1, words.word2, words.word3, words.word4);
    device.SaveProfile();
    if (options.reload) {
        device.LoadProfile();
    }
    if (options.afterReload) {
        options.afterReload();
    }
    return device.WriteDeviceSettings(0, 0, 1, screen.width, screen.height);
}

LightEffect currentLightEffect(const LightingTarget& device) {
    return unpackLightEffect(device.GetLightEffect());
}

}  // namespace korvane::lighting::panel
