/*
 * Collects every language key the key panels may display into one sorted list with no repeats. The
 * keys come from the key tables, the mouse-event table, the four direction keys, the function and
 * run-mode texts, fixed macro and message keys, the hook status texts and the file-check messages.
 */
#include "keys/panels/panel_language.h"

#include <algorithm>

#include "keys/event_file.h"
#include "keys/key_tables.h"
#include "keys/macro_event.h"
#include "platform/input/device_hook.h"

namespace korvane::keys::panels {

std::vector<std::string_view> keyPanelLanguageKeys() {
    std::vector<std::string_view> keys;
    // Takes any KeyRow table as a span. MouseEventTable has a different row type, so it gets its
    // own loop below.
    auto table = [&](std::span<const KeyRow> rows) {
        for (const KeyRow& row : rows) {
            keys.push_back(row.languageKey);
        }
    };
    table(MouseButtonTable);
    table(SensitivityTable);
    table(MediaTable);
    table(SystemTable);
    table(CombinationKeyTable);
    table(GunKeyTable);
    table(KeyboardTable);
    for (const MouseEventRow& row : MouseEventTable) {
        keys.push_back(row.languageKey);
    }
    keys.insert(keys.end(), {direction_key::kUp, direction_key::kDown, direction_key::kLeft,
                             direction_key::kRight});
    keys.insert(keys.end(), kFunctionTextKeys.begin(), kFunctionTextKeys.end());
    keys.insert(keys.end(), kRunModeTextKeys.begin(), kRunModeTextKeys.end());
    keys.insert(keys.end(), {"macro_state_down", "macro_state_up", "macro_delay_ms",
                             "message_text_4", "message_text_7", "message_text_16"});
    keys.insert(keys.end(), input::kStatusTextKeys.begin(), input::kStatusTextKeys.end());
    // Each of the six checks adds two keys, one for the macro file and one for the recoil file,
    // which makes twelve entries before duplicates are removed.
    for (const FileCheck check :
         {FileCheck::DelaysClamped, FileCheck::Unreadable, FileCheck::TooLarge,
          FileCheck::NotEventFile, FileCheck::TooManyEvents, FileCheck::BadEvent}) {
        keys.push_back(messageKey(check, EventFileKind::Macro));
        keys.push_back(messageKey(check, EventFileKind::Recoil));
    }
    // Sorting comes first because std::unique removes only adjacent repeats; after both steps a
    // key used by two tables appears once.
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

}  // namespace korvane::keys::panels
