/*
 * Turns notifications from a device's lighting panel into changes of that device's lighting
 * effect. Route matches a notification's type and sender name against a table and a few special
 * cases, then calls one handler with the device the page shows. Each handler looks up the device's
 * panel through the sync engine's LightFamilies, reads the control's value, writes it into a copy
 * of the device's current LightEffect and passes that copy to commitLightEffect with the screen
 * size. Most handlers first clear the device's sync flag, so a manual edit takes the device out of
 * same-mode synchronisation. The colour handlers also pass an afterReload callback that refreshes
 * the panel's colour controls.
 */
#include "lighting/panel/light_handlers.h"

#include <utility>

#include <climits>
#include <string>

#include "lighting/panel/light_panel_controls.h"
#include "ui/control_name.h"

namespace korvane::lighting::panel {
namespace {


// Returns a reference into the effect so callers can assign through it. Red is also the fallback
// for any value the switch does not name.
std::uint8_t& componentOf(LightEffect& e, Component component) {
    switch (component) {
        case Component::Green:
            return e.Green;
        case Component::Blue:
            return e.Blue;
        case Component::Red:
            break;
    }
    return e.Red;
}

// Takes the low three bytes of an ARGB value and drops alpha: 0xFF336699 gives Red 0x33, Green
// 0x66 and Blue 0x99.
void setColour(LightEffect& e, ui::Argb argb) {
    e.Red = static_cast<std::uint8_t>(argb >> 16);
    e.Green = static_cast<std::uint8_t>(argb >> 8);
    e.Blue = static_cast<std::uint8_t>(argb);
}

void showColourTexts(CLightControlUI& panel, const LightEffect& e) {
    panel.SetRedText(std::to_string(e.Red));
    panel.SetGreenText(std::to_string(e.Green));
    panel.SetBlueText(std::to_string(e.Blue));
}

bool isKeyboard(const LightingTarget& device) {
    return device.lightKind() == LightKind::Keyboard;
}

}  // namespace

// Reads a leading decimal integer: leading whitespace, one optional sign, then digits up to the
// first non-digit; no digits yield 0. The running value saturates at INT_MAX + 1, so
// "-99999999999" gives INT_MIN, "99999999999" is clamped to INT_MAX, and "  -12abc" gives -12.
long long decimalValue(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1) {
            value = static_cast<long long>(INT_MAX) + 1;
        }
    }
    if (negative) {
        return -value;
    }
    return value > INT_MAX ? INT_MAX : value;
}

LightPanelHandlers::LightPanelHandlers(LightSync& sync, ScreenProvider screen)
    : sync_(sync), screen_(std::move(screen)) {}

ScreenSize LightPanelHandlers::screen() const {
    // Without a provider the handlers commit with a default-constructed ScreenSize.
    return screen_ ? screen_() : ScreenSize{};
}

// Returns false when no row or special case matches the notification; a match runs its handler
// with `current` through ui::take.
bool LightPanelHandlers::Route(const ui::Notification& n, LightingTarget* current) {
    using Handler = void (LightPanelHandlers::*)(LightingTarget*);
    struct Row {
        std::string_view type;
        std::string_view name;
        Handler handler;
    };
    static constexpr Row kRows[] = {
        {ui::notify::kItemSelect, name::kModeCombo, &LightPanelHandlers::OnModeSelect},
        {ui::notify::kItemSelect, name::kCustomCombo, &LightPanelHandlers::OnCustomModeSelect},
        {ui::notify::kItemSelect, name::kZZCCCombo, &LightPanelHandlers::OnZZCCModeSelect},
        {ui::notify::kValueChanged, name::kLightSlider, &LightPanelHandlers::OnLightChange},
        {ui::notify::kValueChanged, name::kSpeedSlider, &LightPanelHandlers::OnSpeedChange},
        {ui::notify::kColorChanged, name::kPalette, &LightPanelHandlers::OnPaletteColour},
        {ui::notify::kSelectChanged, name::kMultiColour, &LightPanelHandlers::OnMultiColour},
        {ui::notify::kClick, name::kSameMode, &LightPanelHandlers::OnSameMode},
    };
    for (const Row& row : kRows) {
        if (n.is(row.type) && n.from(row.name)) {
            return ui::take(n, [&] { (this->*row.handler)(current); });
        }
    }
    // Within Route, colour edits are handled only when they lose focus.
    if (n.is(ui::notify::kKillFocus)) {
        for (auto [edit, component] : {std::pair{name::kEditRed, Component::Red},
                                       std::pair{name::kEditGreen, Component::Green},
                                       std::pair{name::kEditBlue, Component::Blue}}) {
            if (n.from(edit)) return ui::take(n, [&] { OnColourEdit(current, component); });
        }
        return false;
    }
    if (n.is(ui::notify::kSelectChanged) && (n.from(name::kFxLeft) || n.from(name::kFxRight))) {
        // The option a pair unselects reports too; only the selected one sets Fx.
        return ui::take(n, [&] {
            if (n.sender != nullptr && n.sender->selected()) OnFx(current, n.from(name::kFxLeft));
        });
    }
    if (n.is(ui::notify::kClick)) {
        if (n.from(name::kCustomBright)) return ui::take(n, [&] { OnCustomLight(current, true); });
        if (n.from(name::kCustomOff)) return ui::take(n, [&] { OnCustomLight(current, false); });
        // Any clicked control whose name starts with the colour option prefix selects the preset
        // whose index is parsed from the rest of its name.
        if (auto index = ui::indexAfterPrefix(n.senderName, name::kColourOptionPrefix)) {
            return ui::take(n, [&] { OnPresetColour(current, *index); });
        }
    }
    return false;
}

void LightPanelHandlers::OnModeSelect(LightingTarget* current) {
    CLightControlUI* panel = sync_.families().panelOf(current);
    if (panel == nullptr) {
        return;
    }
    const int mode = panel->GetMode();
    // A negative mode means the combo has no selection, so nothing is changed.
    if (mode < 0) {
        return;
    }
    current->setSyncActive(false);
    panel->SelectMode(mode);
    LightEffect e = currentLightEffect(*current);
    e.SelectItem = static_cast<std::uint8_t>(mode);
    commitLightEffect(*current, e, screen());
}

void LightPanelHandlers::OnCustomModeSelect(LightingTarget* current) {
    CLightControlUI* panel = sync_.families().panelOf(current);
    // Custom groups exist only on keyboards, so other device kinds and devices without a panel are
    // ignored.
    if (panel == nullptr || !isKeyboard(*current)) {
        return;
    }
    const int group = panel->GetCustomMode();
    if (group < 0) {
        return;
    }
    // The group is selected on the device before the commit and refreshed after it, and the commit
    // runs without a reload. A device that is not a CustomGroupTarget only gets the new
    // CustomGroup value in its effect.
    if (auto* groups = dynamic_cast<CustomGroupTarget*>(current)) {
        groups->SelectCustomGroup(group);
    }
    LightEffect e = currentLightEffect(*current);
    e.CustomGroup = static_cast<std::uint8_t>(group);
    commitLightEffect(*current, e, screen(), CommitOptions{.reload = false, .afterReload = {}});
    if (auto* groups = dynamic_cast<CustomGroupTarget*>(current)) {
        groups->RefreshCustomGroup();
    }
}

void LightPanelHandlers::OnZZCCModeSelect(LightingTarget* current) {
    CLightControlUI* panel = sync_.families().panelOf(current);
    if (panel == nullptr || !isKeyboard(*current)) {
        return;
    }
    const int subMode = panel->GetZZCCMode();
    if (subMode < 0) {
        return;
    }
    LightEffect e = currentLightEffect(*current);
    e.ZZCCLedMode = static_cast<std::uint8_t>(subMode);
    panel->SelectZZCCMode(subMode);
    commitLightEffect(*current, e, screen());
}

namespace {

// A slider change: the slider shows its value again, the field takes it, the tail follows.
void sliderChange(LightingTarget* current, CLightControlUI* panel, ScreenSize screen,
                  int (CLightControlUI::*get)() const, void (CLightControlUI::*set)(int),
                  std::uint8_t LightEffect::*field) {
    // Shared by the light and speed sliders: the member pointers choose the getter, the setter and
    // the LightEffect byte, so both sliders follow the same order of clearing sync, echoing the
    // value and committing. The value is narrowed to a byte, which keeps its low 8 bits.
    if (panel == nullptr) {
        return;
    }
    current->setSyncActive(false);
    const int value = (panel->*get)();
    (panel->*set)(value);
    LightEffect e = currentLightEffect(*current);
    e.*field = static_cast<std::uint8_t>(value);
    commitLightEffect(*current, e, screen);
}

}  // namespace

void LightPanelHandlers::OnLightChange(LightingTarget* current) {
    sliderChange(current, sync_.families().panelOf(current), screen(), &CLightControlUI::GetLight, &CLightControlUI::SetLight,
                 &LightEffect::Light);
}

void LightPanelHandlers::OnSpeedChange(LightingTarget* current) {
    sliderChange(current, sync_.families().panelOf(current), screen(), &CLightControlUI::GetSpeed, &CLightControlUI::SetSpeed,
                 &LightEffect::Speed);
}

void LightPanelHandlers::OnColourEdit(LightingTarget* current, Component component) {
    CLightControlUI* panel = sync_.families().panelOf(current);
    if (panel == nullptr) {
        return;
    }
    const std::string text = panel->GetColourText(component);
    // Text above 255 is clamped to 255, and the edit then shows "255", so "300" stores 255. Empty
    // text stores 0, and the edit then shows "0".
    long long value = decimalValue(text);
    if (value > 255) {
        value = 255;
        panel->SetColourText(component, "255");
    } else if (text.empty()) {
        value = 0;
        panel->SetColourText(component, "0");
    }
    current->setSyncActive(false);
    LightEffect e = currentLightEffect(*current);
    // A negative number keeps its low 8 bits, as the byte it is stored in.
    componentOf(e, component) = static_cast<std::uint8_t>(value);
    // Editing one component switches multi-colour off. After the reload, the panel's multi-colour
    // control and palette show the single colour composed from the edited effect.
    e.MultiColor = 0;
    const ui::Argb colour = argbColour(e);
    commitLightEffect(*current, e, screen(),
                      CommitOptions{.reload = true, .afterReload = [panel, colour] {
                                        panel->SetMultiColour(0);
                                        panel->SetPaletteColour(colour);
                                    }});
}

void LightPanelHandlers::OnPaletteColour(LightingTarget* current) {
    CLightControlUI* panel = sync_.families().panelOf(current);
    if (panel == nullptr) {
        return;
    }
    current->setSyncActive(false);
    const ui::Argb colour = panel->GetPaletteColour();
    LightEffect e = currentLightEffect(*current);
    // The palette colour replaces all three components. After the reload the edits show the new
    // numbers and the preview shows the colour.
    setColour(e, colour);
    e.MultiColor = 0;
    commitLightEffect(*current, e, screen(),
                      CommitOptions{.reload = true, .afterReload = [panel, e, colour] {
                                        showColourTexts(*panel, e);
                                        panel->SetMultiColour(0);
                                        panel->SetPreviewColour(colour);
                                    }});
}

void LightPanelHandlers::OnPresetColour(LightingTarget* current, int n) {
    CLightControlUI* panel = sync_.families().panelOf(current);
    if (panel == nullptr) {
        return;
    }
    // The preset replaces the colour the same way the palette does. After the reload, however, the
    // palette takes the colour instead of the preview.
    const ui::Argb colour = panel->GetColourOption(n);
    LightEffect e = currentLightEffect(*current);
    setColour(e, colour);
    e.MultiColor = 0;
    commitLightEffect(*current, e, screen(),
                      CommitOptions{.reload = true, .afterReload = [panel, e, colour] {
                                        showColourTexts(*panel, e);
                                        panel->SetMultiColour(0);
                                        panel->SetPaletteColour(colour);
                                    }});
}

void LightPanelHandlers::OnMultiColour(LightingTarget* current) {
    CLightControlUI* panel = sync_.families().panelOf(current);
    if (panel == nullptr) {
        return;
    }
    current->setSyncActive(false);
    // The panel's multi-colour state is echoed back to the panel as 1 or 0 and stored in
    // MultiColor.
    const bool multi = panel->GetMultiColour();
    panel->SetMultiColour(multi ? 1 : 0);
    LightEffect e = currentLightEffect(*current);
    e.MultiColor = multi ? 1 : 0;
    commitLightEffect(*current, e, screen());
}

void LightPanelHandlers::OnFx(LightingTarget* current, bool left) {
    CLightControlUI* panel = sync_.families().panelOf(current);
    if (panel == nullptr) {
        return;
    }
    // The left option stores Fx 1 and the right option stores 0. Route calls this handler only for
    // the option that became selected.
    panel->SetFx(left ? 1 : 0);
    current->setSyncActive(false);
    LightEffect e = currentLightEffect(*current);
    e.Fx = left ? 1 : 0;
    commitLightEffect(*current, e, screen());
}

void LightPanelHandlers::OnSameMode(LightingTarget* current) {
    // StartSameMode decides for itself whether it runs, and its result is ignored here.
    sync_.StartSameMode(current, screen());
}

void LightPanelHandlers::OnCustomLight(LightingTarget* current, bool bright) {
    // Needs no panel. A keyboard that is a CustomGroupTarget gets `bright` passed to
    // FillCustomGroup; other devices and a null device are ignored.
    if (current == nullptr || !isKeyboard(*current)) {
        return;
    }
    if (auto* groups = dynamic_cast<CustomGroupTarget*>(current)) {
        groups->FillCustomGroup(bright);
    }
}

}  // namespace korvane::lighting::panel
