/*
 * Sorts lighting devices into four family lists and maps each device to its panel, both guarded by
 * one mutex. Every change to the lists bumps an atomic generation, so refresh copies them only
 * when they changed since the caller's last copy. setPanel leaves the generation alone.
 */
#include "lighting/panel/light_families.h"

#include <algorithm>

namespace korvane::lighting::panel {

std::optional<LightFamily> lightFamilyOf(LightKind kind) {
    switch (kind) {
        case LightKind::Keyboard:
            return LightFamily::Keyboards;
        case LightKind::Mouse:
            return LightFamily::Mice;
        case LightKind::MousePad:
            return LightFamily::MousePads;
        case LightKind::Headset:
            return LightFamily::Headsets;
        case LightKind::Unknown:
            break;
    }
    return std::nullopt;
}

void LightFamilies::add(LightFamily family, LightingTarget* device) {
    if (device == nullptr) {
        return;
    }
    std::lock_guard lock(mutex_);
    // A device goes into at most one list: adding it again, even under another family, does
    // nothing and leaves the generation unchanged.
    for (const auto& list : lists_) {
        if (std::find(list.begin(), list.end(), device) != list.end()) {
            return;
        }
    }
    lists_[static_cast<std::size_t>(family)].push_back(device);
    generation_.fetch_add(1);
}

void LightFamilies::clear() {
    std::lock_guard lock(mutex_);
    for (auto& list : lists_) {
        list.clear();
    }
    panels_.clear();
    generation_.fetch_add(1);
}

void LightFamilies::setPanel(const LightingTarget* device, CLightControlUI* panel) {
    std::lock_guard lock(mutex_);
    // One entry per device: a second call replaces the panel instead of adding an entry.
    for (auto& entry : panels_) {
        if (entry.first == device) {
            entry.second = panel;
            return;
        }
    }
    panels_.emplace_back(device, panel);
}

CLightControlUI* LightFamilies::panelOf(const LightingTarget* device) const {
    if (device == nullptr) {
        return nullptr;
    }
    std::lock_guard lock(mutex_);
    for (const auto& entry : panels_) {
        if (entry.first == device) {
            return entry.second;
        }
    }
    return nullptr;
}

std::vector<LightingTarget*> LightFamilies::list(LightFamily family) const {
    std::lock_guard lock(mutex_);
    return lists_[static_cast<std::size_t>(family)];
}

LightFamilies::Lists LightFamilies::lists() const {
    std::lock_guard lock(mutex_);
    return lists_;
}

bool LightFamilies::refresh(Lists& out, std::uint64_t& generation) const {
    // The unlocked check makes polling cheap. The generation is read again under the lock, where
    // add and clear change it, so it matches the copied lists.
    if (generation_.load() == generation) {
        return false;
    }
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < lists_.size(); ++i) {
        out[i].assign(lists_[i].begin(), lists_[i].end());
    }
    generation = generation_.load();
    return true;
}

}  // namespace korvane::lighting::panel
