/*
 * Builds the key-setting, macro and gun-recoil panels found on a page and routes notifications to
 * them. route tries the key-set panel, then the macros, then the shoot panel, and stops at the
 * first that takes the notification. A panel exists only if build found its container, and each
 * router returns false while its panel is absent. Macro recording goes through the host's shared
 * MacroRecording when there is one; otherwise the macro panel records by itself. menuCommand both
 * runs a chosen menu command and, when probing, only says whether a command is known.
 */
#include "pages/key_panels.h"

#include <utility>

#include "keys/panels/macro_recording.h"
#include "ui/control_lookup.h"
#include "ui/control_name.h"

namespace korvane::pages {
namespace {

using keys::panels::CMacroControlUI;

// Each name is both a menu command and the argument passed to AddMouseEvents, and the menu lists
// them in this order.
constexpr const char* kMouseMenuCommands[] = {
    "left_down",   "left_up",   "left_click",   "middle_down",  "middle_up",  "middle_click",
    "right_down",  "right_up",  "right_click",  "forward_down", "forward_up", "forward_click",
    "back_down",   "back_up",   "back_click"};

// Recordings that insert before or after the selected event (with the recorded times, the
// fixed delay or no delays), or replace its key.
struct RecordCommand {
    // The menu command, whose text key is "macro_menu_" followed by this name.
    const char* name;
    CMacroControlUI::Place place;
    // Passed unchanged to the recording's start.
    int delayMode;
};
constexpr RecordCommand kRecordMenuCommands[] = {
    {"redio_previous_record_time", CMacroControlUI::Place::Before, 1},
    {"redio_previous_constant_time", CMacroControlUI::Place::Before, 2},
    {"redio_previous_ignore_time", CMacroControlUI::Place::Before, 3},
    {"redio_later_record_time", CMacroControlUI::Place::After, 1},
    {"redio_later_constant_time", CMacroControlUI::Place::After, 2},
    {"redio_later_ignore_time", CMacroControlUI::Place::After, 3},
    {"macro_action_edit", CMacroControlUI::Place::Replace, 3}};

// Each edit's loss of focus is passed, with its name, to the key-set panel.
constexpr const char* kEdits[] = {
    "keyset_mouseswing_num_edit",  "keyset_mouseswing_delay_edit",  "keyset_mouseswing_speed_edit",
    "keyset_mousewheel_num_edit",  "keyset_mousewheel_delay_edit",  "keyset_mousewheel_speed_edit",
    "keyset_mousefire_interval_edit", "keyset_mousefire_num_edit", "keyset_macro_cycle_edit"};

// A selection in any of these lists is taken with no action.
constexpr const char* kValueLists[] = {
    "keyset_mousekey_combo", "keyset_mouseswing_combo", "keyset_mousewheel_combo", "keyset_mousedpi_combo",
    "keyset_media_combo",    "keyset_system_combo",     "keyset_macro_combo",      "keyset_gunkey_combo",
    "keyset_combokey_combo"};

}  // namespace

// Creating a panel replaces the one built before it, while a panel whose container is missing
// keeps any earlier one.
void KeyPanels::build(const std::vector<std::string>& macroNames, int kind) {
    ui::Control* root = page_.page();
    if (ui::Control* item = ui::find(root, "KeySetControlItem")) {
        keySet_ = std::make_unique<keys::panels::CKeySetControlUI>(item, services_, adapter_.get());
        keySet_->SetKind(kind);
        keySet_->SetMacroNames(macroNames);
    }
    if (ui::Control* item = ui::find(root, "MacroControlItem")) {
        macros_ = std::make_unique<CMacroControlUI>(item, services_, adapter_.get());
        // The folder must be set before LoadList reads the macros from it.
        macros_->SetFolder(adapter_->deviceDataFolder());
        macros_->LoadList();
        // A recording already running elsewhere shows its reason on the new panel.
        if (keys::panels::MacroRecording* recording = page_.host().macroRecording()) {
            macros_->ShowRecordSource(recording->Status().reasonKey);
        }
    }
    if (ui::Control* item = ui::find(root, "ShootControlItem")) {
        shoot_ = std::make_unique<keys::panels::CShootControlUI>(item, services_);
        // The folders are set before Initialise.
        shoot_->SetFolders(adapter_->deviceDataFolder(), adapter_->defaultDataFolder());
        shoot_->Initialise();
    }
}

std::vector<MenuItem> KeyPanels::macroActionMenu(const ui::Language& language) {
    std::vector<MenuItem> items;
    auto add = [&](const char* command) {
        // The text key is "macro_menu_" followed by the command; for example, "left_down" looks up
        // "macro_menu_left_down".
        items.push_back({command, language.text(std::string("macro_menu_") + command)});
    };
    // The recordings before and after the selected event, the hand-added mouse buttons, then
    // the key replacement.
    for (const RecordCommand& command : kRecordMenuCommands) {
        if (command.place != CMacroControlUI::Place::Replace) add(command.name);
    }
    for (const char* command : kMouseMenuCommands) add(command);
    for (const RecordCommand& command : kRecordMenuCommands) {
        if (command.place == CMacroControlUI::Place::Replace) add(command.name);
    }
    return items;
}

// Called only from routeMacros and menuCommand, after each has checked that macros_ exists.
void KeyPanels::startRecording(CMacroControlUI::Place place, int delayMode) {
    if (keys::panels::MacroRecording* recording = page_.host().macroRecording()) {
        recording->Start(*macros_, place, delayMode);
    } else {
        macros_->StartRecording();
    }
}

void KeyPanels::stopRecording() {
    keys::panels::MacroRecording* recording = page_.host().macroRecording();
    // The shared recording is stopped only if it records into this panel; otherwise the panel's
    // own recording stops.
    if (recording != nullptr && recording->Target() == macros_.get()) {
        recording->Stop();
    } else {
        macros_->StopRecording();
    }
}

void KeyPanels::showKey(int position) {
    // The list is fetched fresh on every call. A negative or too large position, or a missing
    // key-set panel, leaves the page unchanged.
    const std::vector<profile::KeyListEntry> keys = keyList_();
    if (!keySet_ || position < 0 || static_cast<size_t>(position) >= keys.size()) {
        return;
    }
    page_.ShowSubPage(2);
    keySet_->SetKey(keys[static_cast<size_t>(position)]);
    keySet_->Open();
}

bool KeyPanels::route(const ui::Notification& n) {
    return routeKeySet(n) || routeMacros(n) || routeShoot(n);
}

bool KeyPanels::routeKeySet(const ui::Notification& n) {
    if (!keySet_) return false;
    auto& p = *keySet_;
    if (n.is(ui::notify::kClick)) {
        using Button = void (keys::panels::CKeySetControlUI::*)();
        static constexpr std::pair<const char*, Button> kButtons[] = {
            {"key_butt_keysave", &keys::panels::CKeySetControlUI::SaveKey},
            {"key_butt_keydefalut", &keys::panels::CKeySetControlUI::RestoreDefault},
            {"key_butt_keycancel", &keys::panels::CKeySetControlUI::Cancel},
            {"key_butt_prosave", &keys::panels::CKeySetControlUI::SaveToDevice}};
        // After every key-set button the page is told through KeysChanged.
        for (const auto& [name, button] : kButtons) {
            if (n.from(name)) {
                return ui::take(n, [&] {
                    (p.*button)();
                    page_.KeysChanged();
                });
            }
        }
        return false;
    }
    if (n.is(ui::notify::kItemSelect)) {
        if (n.from("keyset_function_combo")) return ui::take(n, [&] { p.OnFunctionSelected(); });
        if (n.from("keyset_macro_over_combo")) return ui::take(n, [&] { p.OnRunModeSelected(); });
        // The value lists of the function pages: the panel reads their selection when the key
        // is saved, so choosing an entry changes nothing else.
        for (const char* name : kValueLists) {
            // These are returned as handled without a take call and without any action.
            if (n.from(name)) return true;
        }
        return false;
    }
    if (n.is(ui::notify::kSelectChanged) && ui::indexAfterPrefix(n.senderName, "key_ComBox_check_")) {
        // The modifier options likewise: read when the key is saved.
        return true;
    }
    if (n.is(ui::notify::kKillFocus)) {
        for (const char* name : kEdits) {
            if (n.from(name)) return ui::take(n, [&] { p.OnEditKillFocus(name); });
        }
    }
    return false;
}

bool KeyPanels::routeMacros(const ui::Notification& n) {
    if (!macros_) return false;
    auto& p = *macros_;
    if (n.is(ui::notify::kClick)) {
        using Button = void (CMacroControlUI::*)();
        static constexpr std::pair<const char*, Button> kButtons[] = {
            {"macro_btn_cancel", &CMacroControlUI::Cancel},
            {"macro_btn_up", &CMacroControlUI::MoveUp},
            {"macro_btn_down", &CMacroControlUI::MoveDown},
            {"macro_btn_uptop", &CMacroControlUI::MoveTop},
            {"macro_btn_downbottom", &CMacroControlUI::MoveBottom},
            {"macro_btn_delete", &CMacroControlUI::DeleteEvent},
            {"macro_btn_deleteall", &CMacroControlUI::DeleteAll}};
        for (const auto& [name, button] : kButtons) {
            // Each of these buttons maps straight to a panel method with no follow-up.
            if (n.from(name)) return ui::take(n, [&] { (p.*button)(); });
        }
        // These four answer with what they did, which the panel shows itself.
        if (n.from("macro_btn_name_add")) return ui::take(n, [&] { p.Add(); });
        if (n.from("macro_btn_name_edit")) return ui::take(n, [&] { p.Rename(); });
        if (n.from("macro_btn_save")) return ui::take(n, [&] { p.Save(); });
        if (n.from("macro_btn_starredio")) {
            // Appends at the end, with delay mode 2 when the panel uses recorded time and 1
            // otherwise.
            return ui::take(n, [&] { startRecording(CMacroControlUI::Place::Append, p.UseRecordedTime() ? 2 : 1); });
        }
        if (n.from("macro_btn_stopredio")) return ui::take(n, [&] { stopRecording(); });
        // Deleting a macro also calls KeysChanged, as the key-set buttons do.
        if (n.from("macro_btn_name_sub")) {
            return ui::take(n, [&] {
                p.Delete();
                page_.KeysChanged();
            });
        }
        if (n.from("macro_btn_import")) return ui::take(n, [&] { p.ImportWithDialog(); });
        if (n.from("macro_btn_export")) return ui::take(n, [&] { p.ExportWithDialog(); });
        // Names compared exactly, as the window always did for these four.
        using D = CMacroControlUI::Direction;
        static constexpr std::pair<const char*, D> kMoves[] = {{"macro_inset_moveleftkey_btn", D::Left},
                                                               {"macro_inset_moverightkey_btn", D::Right},
                                                               {"macro_inset_moveupkey_btn", D::Up},
                                                               {"macro_inset_movedownkey_btn", D::Down}};
        for (const auto& [name, direction] : kMoves) {
            // These are compared with == rather than n.from, and the direction is captured by
            // value.
            if (n.senderName == name) return ui::take(n, [&, d = direction] { p.InsertMove(d); });
        }
        return false;
    }
    if (n.is(ui::notify::kItemSelect)) {
        if (n.from("macro_name_list")) return ui::take(n, [&] { p.OnMacroSelected(); });
        if (n.from("macro_action_list")) return ui::take(n, [&] { p.OnEventSelected(); });
        return false;
    }
    if (n.is(ui::notify::kKillFocus)) {
        if (n.from("macro_delay")) return ui::take(n, [&] { p.OnDelayEdited(); });
        if (n.from("macro_fixed_time_edit")) return ui::take(n, [&] { p.OnFixedDelayEdited(); });
        return false;
    }
    // Activating the action list opens the menu through the menu_ callback. Without a callback the
    // notification is still taken, but nothing happens.
    if (n.is(ui::notify::kItemActivate) && (n.from("macro_action_list") || n.from("macro_action"))) {
        return ui::take(n, [&] {
            if (!menu_) return;
            if (auto command = menu_(macroActionMenu(services_.language))) {
                menuCommand(*command, false);
            }
        });
    }
    return false;
}

// With probe set, the method only answers whether the command is known. An unknown command, or no
// macro panel, gives false.
bool KeyPanels::menuCommand(const std::string& command, bool probe) {
    if (!macros_) return false;
    for (const char* known : kMouseMenuCommands) {
        if (command == known) {
            if (!probe) macros_->AddMouseEvents(command);
            return true;
        }
    }
    for (const RecordCommand& known : kRecordMenuCommands) {
        if (command == known.name) {
            if (!probe) startRecording(known.place, known.delayMode);
            return true;
        }
    }
    return false;
}

bool KeyPanels::routeShoot(const ui::Notification& n) {
    if (!shoot_) return false;
    auto& p = *shoot_;
    // A changed gun file reaches the mouse at once: the four guns go as one image.
    auto upload = [this] {
        if (uploadRecoil_) uploadRecoil_();
    };
    if (n.is(ui::notify::kClick)) {
        // Save, reset and a successful import upload the guns; moving between shots and exporting
        // do not.
        if (n.from("shootdate_save_btn")) return ui::take(n, [&] { p.SaveShot(); upload(); });
        if (n.from("shootdate_reset_btn")) return ui::take(n, [&] { p.ResetGun(); upload(); });
        if (n.from("shootdate_import_btn")) {
            return ui::take(n, [&] {
                if (p.ImportWithDialog()) upload();
            });
        }
        if (n.from("bullet_selected_prev")) return ui::take(n, [&] { p.PreviousShot(); });
        if (n.from("bullet_selected_next")) return ui::take(n, [&] { p.NextShot(); });
        if (n.from("shootdate_export_btn")) return ui::take(n, [&] { p.ExportWithDialog(); });
        return false;
    }
    if (n.is(ui::notify::kSelectChanged)) {
        // An option that a group unselects reports too; only the selected one counts.
        const bool selected = n.sender != nullptr && n.sender->selected();
        if (auto gun = ui::indexAfterPrefix(n.senderName, "shoot_gun_op_")) {
            return ui::take(n, [&] {
                if (selected) p.OnGunOption(*gun);
            });
        }
        if (auto shot = ui::indexAfterPrefix(n.senderName, "bullet_op_")) {
            return ui::take(n, [&] {
                if (selected) p.OnShotOption(*shot);
            });
        }
        if (n.from("bullet_x_check") || n.from("bullet_y_check")) return ui::take(n, [&] { p.OnDirectionChanged(); });
        return false;
    }
    if (n.is(ui::notify::kKillFocus)) {
        // Each edit's name is passed to the shoot panel when the edit loses focus.
        for (const char* name : {"bullet_x_eidt", "bullet_y_eidt", "bullet_delay_eidt"}) {
            if (n.from(name)) return ui::take(n, [&] { p.OnEditKillFocus(name); });
        }
    }
    return false;
}

}  // namespace korvane::pages
