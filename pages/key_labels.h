// A key button's label: a key that does what it did from the factory keeps the drawing's own
// caption; a changed one shows its function (a macro by name) and is marked; the tip always says
// what the key does.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "profile/profile_records.h"
#include "ui/control.h"
#include "ui/language.h"

namespace korvane::pages {

void showKeyLabel(ui::Control* button, const ui::Language& language,
                  const profile::KeyListEntry& key, const std::vector<std::string>& macroNames,
                  std::string_view caption);

}  // namespace korvane::pages
