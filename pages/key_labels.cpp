/*
 * Sets a key button's text, mark and tooltip from its assignment.
 */
#include "pages/key_labels.h"

#include "keys/key_tables.h"
#include "keys/macro_numbers.h"

namespace korvane::pages {

void showKeyLabel(ui::Control* button, const ui::Language& language,
                  const profile::KeyListEntry& key, const std::vector<std::string>& macroNames,
                  std::string_view caption) {
    if (button == nullptr) {
        return;
    }
    std::string name;
    // Translated name parts are joined with "+". For example, the parts Ctrl and C give "Ctrl+C".
    for (std::string_view part : keys::keyNameParts(key.assignment)) {
        name += (name.empty() ? "" : "+") + language.text(std::string(part));
    }
    // A macro with an index inside macroNames shows its name; otherwise the joined name stays.
    if (keys::isMacroAssignment(key.assignment) && key.assignment.first < macroNames.size()) {
        name = macroNames[key.assignment.first];
    }
    const bool changed = key.assignment != key.defaultAssignment;
    // An unchanged key, or a changed key with an empty name, keeps the caption.
    button->setText(changed && !name.empty() ? name : std::string(caption));
    button->setAttribute("marked", changed ? "1" : "");
    button->setToolTip(language.text("Key_Set") + name);
}

}  // namespace korvane::pages
